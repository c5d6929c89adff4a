// The server's settings: flags over environment over defaults.

#include <gtest/gtest.h>

#include <map>

#include "ServerOptions.h"

namespace vonaro::server {
namespace {

ParsedOptions parse(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return ServerOptions::parse(
        args,
        [&env](const char* name) -> std::optional<std::string> {
            const auto found = env.find(name);
            if (found == env.end()) return std::nullopt;
            return found->second;
        },
        "/built/content");
}

TEST(ServerOptionsTest, DefaultsPointAtTheGamesDefaultServerAndTheDataDirectory) {
    const auto parsed = parse({}, {{"HOME", "/home/p"}});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->host, "127.0.0.1");
    EXPECT_EQ(parsed.options->port, 8080);
    EXPECT_EQ(parsed.options->dataDir, "/home/p/.local/share/vonaro-server");
    EXPECT_EQ(parsed.options->databasePath, "/home/p/.local/share/vonaro-server/vonaro.sqlite3");
    EXPECT_EQ(parsed.options->contentDir, "/built/content");
    EXPECT_EQ(parsed.options->threads, 16u);
    EXPECT_EQ(parsed.options->requestTimeoutMs, 10000);
    EXPECT_EQ(parsed.options->idleTimeoutMs, 5000);
    EXPECT_EQ(parsed.options->maxConnections, 4096u);
}

TEST(ServerOptionsTest, DeadlinesTakeSecondsWithFractionsAndTheLimitAWholeNumber) {
    const auto fromEnv = parse({}, {{"VONARO_SERVER_REQUEST_TIMEOUT", "2.5"},
                                    {"VONARO_SERVER_IDLE_TIMEOUT", "0.05"},
                                    {"VONARO_SERVER_MAX_CONNECTIONS", "100"}});
    ASSERT_TRUE(fromEnv.options) << fromEnv.error;
    EXPECT_EQ(fromEnv.options->requestTimeoutMs, 2500);
    EXPECT_EQ(fromEnv.options->idleTimeoutMs, 50);
    EXPECT_EQ(fromEnv.options->maxConnections, 100u);
    const auto fromFlags = parse({"--request-timeout", "3", "--idle-timeout", ".25", "--max-connections", "2000"});
    ASSERT_TRUE(fromFlags.options) << fromFlags.error;
    EXPECT_EQ(fromFlags.options->requestTimeoutMs, 3000);
    EXPECT_EQ(fromFlags.options->idleTimeoutMs, 250);
    EXPECT_EQ(fromFlags.options->maxConnections, 2000u);
}

TEST(ServerOptionsTest, FlagsWinOverTheEnvironment) {
    const std::map<std::string, std::string> env = {{"VONARO_SERVER_LISTEN", "0.0.0.0:9000"},
                                                    {"VONARO_SERVER_DATA_DIR", "/env/data"},
                                                    {"VONARO_SERVER_THREADS", "8"},
                                                    {"VONARO_SERVER_DB", "sqlite:///env/db.sqlite3"}};
    const auto fromEnv = parse({}, env);
    ASSERT_TRUE(fromEnv.options) << fromEnv.error;
    EXPECT_EQ(fromEnv.options->host, "0.0.0.0");
    EXPECT_EQ(fromEnv.options->port, 9000);
    EXPECT_EQ(fromEnv.options->threads, 8u);
    EXPECT_EQ(fromEnv.options->databasePath, "/env/db.sqlite3");
    EXPECT_TRUE(fromEnv.options->metricsHost.empty()) << "no metrics address unless asked";
    const auto metrics = parse({"--metrics-listen", "127.0.0.1:9464"}, {{"VONARO_SERVER_METRICS_LISTEN", "0.0.0.0:1"}});
    ASSERT_TRUE(metrics.options) << metrics.error;
    EXPECT_EQ(metrics.options->metricsHost, "127.0.0.1");
    EXPECT_EQ(metrics.options->metricsPort, 9464);

    const auto fromFlags = parse({"--listen", "127.0.0.1:0", "--data-dir", "/flag/data", "--db", "/flag/x.db",
                                  "--content", "/flag/content", "--threads", "2"},
                                 env);
    ASSERT_TRUE(fromFlags.options) << fromFlags.error;
    EXPECT_EQ(fromFlags.options->port, 0);
    EXPECT_EQ(fromFlags.options->dataDir, "/flag/data");
    EXPECT_EQ(fromFlags.options->databasePath, "/flag/x.db");
    EXPECT_EQ(fromFlags.options->contentDir, "/flag/content");
    EXPECT_EQ(fromFlags.options->threads, 2u);
}

TEST(ServerOptionsTest, BadValuesAreRefusedWithTheirFlag) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--listen", "127.0.0.1"}, "--listen"},     {{"--listen", "127.0.0.1:70000"}, "--listen"},
        {{"--listen", ":80"}, "--listen"},           {{"--threads", "0"}, "--threads"},
        {{"--threads", "many"}, "--threads"},        {{"--db", "mysql://h/db"}, "--db"},
        {{"--data-dir", ""}, "--data-dir needs a value"}, {{"--db", ""}, "--db needs a value"},
        {{"--db", "sqlite:"}, "--db"},  // no file: a throwaway database
        {{"--db", "sqlite://"}, "--db"},
        {{"--data-dir"}, "--data-dir needs a value"}, {{"--port", "1"}, "unknown argument --port"},
        {{"--request-timeout", "0"}, "--request-timeout"}, {{"--request-timeout", "3601"}, "--request-timeout"},
        {{"--idle-timeout", "1.2345"}, "--idle-timeout"}, {{"--idle-timeout", "5s"}, "--idle-timeout"},
        {{"--idle-timeout", "1."}, "--idle-timeout"},     {{"--max-connections", "0"}, "--max-connections"},
        {{"--max-connections", "1000001"}, "--max-connections"},
        {{"--log-level", "debug"}, "--log-level"},        {{"--log-level", "Requests"}, "--log-level"},
        {{"--log-sample", "0"}, "--log-sample"},          {{"--log-sample", "1000001"}, "--log-sample"},
        {{"--replay-checkers", "0"}, "--replay-checkers"}, {{"--replay-queue", "-1"}, "--replay-queue"},
        {{"--answer-cache-mb", "4097"}, "--answer-cache-mb"},
        {{"--game-ticket-lifetime", "0"}, "--game-ticket-lifetime"},
        {{"--game-tickets-per-player", "1001"}, "--game-tickets-per-player"},
        {{"--host-key", "abc"}, "--host-key"},            {{"--host-key", std::string(63, 'a') + "g"}, "--host-key"},
        {{"--assertion-max-age", "0"}, "--assertion-max-age"}, {{"--assertion-max-age", "604801"}, "--assertion-max-age"},
        {{"--address-writes", "-1"}, "--address-writes"}, {{"--player-registrations", "1000001"}, "--player-registrations"},
        {{"--metrics-listen", "9464"}, "--metrics-listen"}, {{"--metrics-listen", "127.0.0.1:65536"}, "--metrics-listen"},
    };
    for (const auto& [args, expected] : cases) {
        const auto parsed = parse(args);
        EXPECT_FALSE(parsed.options) << args[0];
        EXPECT_NE(parsed.error.find(expected), std::string::npos) << parsed.error;
    }
    EXPECT_TRUE(parse({"--help"}).options->help);
}

TEST(ServerOptionsTest, TheRequestLogWritesEveryAnswerUnlessToldLess) {
    const auto defaults = parse({});
    ASSERT_TRUE(defaults.options) << defaults.error;
    EXPECT_EQ(defaults.options->logLevel, LogLevel::Requests);
    EXPECT_EQ(defaults.options->logSample, 1u);
    const auto chosen = parse({"--log-level", "refusals", "--log-sample", "100"}, {{"VONARO_SERVER_LOG_LEVEL", "off"}});
    ASSERT_TRUE(chosen.options) << chosen.error;
    EXPECT_EQ(chosen.options->logLevel, LogLevel::Refusals);
    EXPECT_EQ(chosen.options->logSample, 100u);
    EXPECT_EQ(parse({}, {{"VONARO_SERVER_LOG_LEVEL", "errors"}}).options->logLevel, LogLevel::Errors);
}

TEST(ServerOptionsTest, GradesNeedTheirReplayAndTicketUnlessAPrivateServerSaysOtherwise) {
    const auto defaults = parse({});
    ASSERT_TRUE(defaults.options) << defaults.error;
    EXPECT_TRUE(defaults.options->requireReplay);
    EXPECT_FALSE(defaults.options->allowAutoplay);
    EXPECT_EQ(defaults.options->replayCheckers, 0u) << "0: the cores the server may use";
    EXPECT_EQ(defaults.options->replayQueue, 4u);
    EXPECT_EQ(defaults.options->gameTicketLifetimeSeconds, 3600);
    EXPECT_EQ(defaults.options->gameTicketsPerPlayer, 8u);

    EXPECT_TRUE(parse({"--require-replay"}).options->requireReplay) << "the old flag is accepted";
    EXPECT_FALSE(parse({"--no-require-replay"}).options->requireReplay);
    EXPECT_TRUE(parse({"--allow-autoplay"}).options->allowAutoplay);
    EXPECT_EQ(defaults.options->replayChecker, "") << "the checker beside the server";
    EXPECT_EQ(defaults.options->answerCacheMiB, 16u);
    const auto set = parse({"--replay-checkers", "3", "--replay-queue", "0", "--game-ticket-lifetime", "60",
                            "--answer-cache-mb", "0"},
                           {{"VONARO_SERVER_GAME_TICKETS_PER_PLAYER", "2"}, {"VONARO_SERVER_REPLAY_CHECKERS", "9"},
                            {"VONARO_SERVER_REPLAY_CHECKER", "/opt/checker"}});
    ASSERT_TRUE(set.options) << set.error;
    EXPECT_EQ(set.options->replayChecker, "/opt/checker");
    EXPECT_EQ(set.options->replayCheckers, 3u);
    EXPECT_EQ(set.options->replayQueue, 0u);
    EXPECT_EQ(set.options->answerCacheMiB, 0u) << "0 keeps no answer";
    EXPECT_EQ(set.options->gameTicketLifetimeSeconds, 60);
    EXPECT_EQ(set.options->gameTicketsPerPlayer, 2u);
}

TEST(ServerOptionsTest, IdentitiesAreFirstComeWithDefaultLimitsUnlessToldOtherwise) {
    const auto defaults = parse({});
    ASSERT_TRUE(defaults.options) << defaults.error;
    const IdentitySettings& byDefault = defaults.options->identity;
    EXPECT_TRUE(byDefault.hostKey.empty()) << "first-come mode";
    EXPECT_EQ(byDefault.assertionMaxAgeSeconds, IdentitySettings::kDefaultAssertionMaxAgeSeconds);
    EXPECT_EQ(byDefault.addressRegistrationsPerMinute, IdentitySettings::kDefaultAddressRegistrations);
    EXPECT_EQ(byDefault.playerWritesPerMinute, IdentitySettings::kDefaultPlayerWrites);

    const std::string key = "00" + std::string(62, 'f');
    const auto chosen = parse({"--host-key", key, "--assertion-max-age", "60", "--address-registrations", "5",
                               "--player-registrations", "0", "--address-writes", "7"},
                              {{"VONARO_SERVER_PLAYER_WRITES", "9"}, {"VONARO_SERVER_ADDRESS_WRITES", "1"}});
    ASSERT_TRUE(chosen.options) << chosen.error;
    const IdentitySettings& identity = chosen.options->identity;
    EXPECT_EQ(identity.hostKey, std::string(1, '\0') + std::string(31, '\xff')) << "the raw 32 bytes";
    EXPECT_EQ(identity.assertionMaxAgeSeconds, 60);
    EXPECT_EQ(identity.addressRegistrationsPerMinute, 5u);
    EXPECT_EQ(identity.playerRegistrationsPerMinute, 0u) << "0 turns a limit off";
    EXPECT_EQ(identity.addressWritesPerMinute, 7u) << "the flag wins";
    EXPECT_EQ(identity.playerWritesPerMinute, 9u);
}

TEST(ServerOptionsTest, APostgresqlAddressGoesToTheDatabaseLibraryAsItIs) {
    for (const std::string url : {"postgresql://game@db.example:5433/vonaro", "postgres://h/db?sslmode=require"}) {
        const auto parsed = parse({"--db", url});
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->postgresConnection, url);
        EXPECT_EQ(parsed.options->databasePath, "");
    }
}

}  // namespace
}  // namespace vonaro::server

#include "ServerOptions.h"

#include <map>
#include <tuple>

#include "HostAssertion.h"

namespace vonaro::server {
namespace {

constexpr size_t kMaxThreads = 1024;
constexpr long long kMaxConnections = 1000000;
constexpr long long kMaxLogSample = 1000000;
constexpr long long kMaxTicketsPerPlayer = 1000;
constexpr long long kMaxReplayCheckers = 256;
constexpr long long kMaxReplayQueue = 1024;
constexpr long long kMaxAnswerCacheMiB = 4096;
constexpr long long kMaxTicketLifetimeSeconds = 7 * 24 * 3600;
constexpr long long kMaxPerMinute = 1000000;
constexpr long long kMaxAssertionAgeSeconds = 7 * 24 * 3600;

std::optional<long long> wholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "S" or "S.FFF" seconds from 0.01 to 3600, in milliseconds; nullopt otherwise.
std::optional<int> milliseconds(const std::string& text) {
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    if (fraction.size() > 3 || (dot != std::string::npos && fraction.empty())) return std::nullopt;
    const auto seconds = wholeNumber(whole.empty() ? "0" : whole);
    const auto thousandths = wholeNumber((fraction + "000").substr(0, 3));
    if (!seconds || !thousandths || *seconds > 3600) return std::nullopt;
    const long long total = *seconds * 1000 + *thousandths;
    if (total < 10 || total > 3600 * 1000) return std::nullopt;
    return static_cast<int>(total);
}

bool setListen(std::string& host, int& port, const std::string& value) {
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const auto number = wholeNumber(value.substr(colon + 1));
    if (!number || *number > 65535) return false;
    host = value.substr(0, colon);
    port = static_cast<int>(*number);
    return true;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::string(prefix).size(), prefix) == 0;
}

// "postgresql://..." or "postgres://..." goes to libpq as it is; "sqlite:PATH",
// "sqlite://PATH" or a plain file path names the SQLite file.
bool setDatabase(ServerOptions& options, const std::string& url, std::string& error) {
    if (startsWith(url, "postgresql://") || startsWith(url, "postgres://")) {
        options.postgresConnection = url;
        return true;
    }
    std::string path = url;
    for (const char* scheme : {"sqlite://", "sqlite:"}) {
        if (startsWith(url, scheme)) {
            path = url.substr(std::string(scheme).size());
            break;
        }
    }
    // An empty path would open a private temporary database, deleted at exit with every grade.
    if (path.empty() || (path == url && url.find("://") != std::string::npos)) {
        error = "--db " + url + ": expected sqlite:PATH or postgresql://...";
        return false;
    }
    options.databasePath = path;
    return true;
}

std::string defaultDataDir(const ServerOptions::Environment& environment) {
    if (auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty()) return *xdg + "/vonaro-server";
    if (auto home = environment("HOME"); home && !home->empty()) return *home + "/.local/share/vonaro-server";
    return "vonaro-server-data";
}

}  // namespace

std::string ServerOptions::usage() {
    return "usage: vonaro-server [--listen HOST:PORT] [--data-dir DIR] [--content DIR] [--db URL] [--threads N]\n"
           "                     [--request-timeout S] [--idle-timeout S] [--max-connections N]\n"
           "       vonaro-server backup FILE | restore FILE [--data-dir DIR | --db sqlite:PATH]\n"
           "       vonaro-server songs list | remove ID | add --music FILE --data FILE --title TEXT\n"
           "                     [--subtitle TEXT] [--content DIR]\n"
           "  --listen HOST:PORT  address to listen on (default 127.0.0.1:8080; port 0 picks a free port)\n"
           "  --data-dir DIR      folder of the database (default $XDG_DATA_HOME/vonaro-server)\n"
           "  --content DIR       folder of the songs and their catalogue (default: PREFIX/share/vonaro-server/content\n"
           "                      for a server installed in PREFIX/bin, else the build's)\n"
           "  --db URL            database: sqlite:PATH (default sqlite:DATA_DIR/vonaro.sqlite3)\n"
           "                      or postgresql://USER@HOST:PORT/NAME (shared by several servers)\n"
           "  --threads N         request threads: requests computed at once (default 16); standby\n"
           "                      threads stand in for requests that wait\n"
           "  --request-timeout S a request must arrive whole within S seconds of its first byte,\n"
           "                      and an answer must keep moving (default 10)\n"
           "  --idle-timeout S    idle keep-alive connections close after S seconds (default 5)\n"
           "  --max-connections N connections open at once; more are answered 503 (default 4096)\n"
           "  --game-resources DIR  the game's resources, which replay checks play with (default:\n"
           "                      PREFIX/share/vonaro for a server installed in PREFIX/bin, else the build's)\n"
           "  --no-require-replay save grades that come without their replay and game ticket (a private\n"
           "                      server; by default they are refused; --require-replay is accepted)\n"
           "  --allow-autoplay    rank the built-in player's replays (default: refused)\n"
           "  --game-ticket-lifetime S  an unused game ticket expires after S seconds (default 3600)\n"
           "  --game-tickets-per-player N  open game tickets a player holds; a further one drops the\n"
           "                      oldest (default 8)\n"
           "  --replay-checkers N replay checker processes (default: the cores this process may use)\n"
           "  --replay-checker P  the replay checker program (default: vonaro-replay-checker beside the server)\n"
           "  --replay-queue N    grades waiting for a replay checker; more are answered 503 (default 4)\n"
           "  --log-level L       which answers the request log writes: off, errors (status 500 and over),\n"
           "                      refusals (400 and over) or requests (every one; the default)\n"
           "  --log-sample N      at level requests, write one in N of the answers under 400 (default 1)\n"
           "  --answer-cache-mb N MiB of read answers kept for identical requests until a write (default 16;\n"
           "                      0 keeps none; SQLite only: a shared PostgreSQL database keeps none)\n"
           "  --host-key HEX      the host platform's Ed25519 public key (64 hex digits, from\n"
           "                      vonaro-hostsign keygen): new and claimed host ids need its signed\n"
           "                      host assertion; without it the server runs in first-come mode\n"
           "  --assertion-max-age S  host assertions older than S seconds are refused (default 300)\n"
           "  --address-registrations N  registrations per minute from one address (default 60)\n"
           "  --player-registrations N   registrations per minute of one host id (default 20)\n"
           "  --address-writes N  grade saves per minute from one address (default 600)\n"
           "  --player-writes N   grade saves per minute of one player (default 120)\n"
           "                      (a rate limit of 0 turns it off)\n"
           "  --metrics-listen HOST:PORT  serve GET /metrics (Prometheus text) on this address only\n"
           "                      (default: off; never on the --listen port)\n"
           "  --help              this text\n"
           "  --version           print the program's name and version\n"
           "The same settings can come from VONARO_SERVER_LISTEN, VONARO_SERVER_DATA_DIR,\n"
           "VONARO_SERVER_CONTENT, VONARO_SERVER_DB, VONARO_SERVER_THREADS,\n"
           "VONARO_SERVER_REQUEST_TIMEOUT, VONARO_SERVER_IDLE_TIMEOUT, VONARO_SERVER_MAX_CONNECTIONS,\n"
           "VONARO_SERVER_GAME_RESOURCES, VONARO_SERVER_GAME_TICKET_LIFETIME,\n"
           "VONARO_SERVER_GAME_TICKETS_PER_PLAYER, VONARO_SERVER_REPLAY_CHECKERS, VONARO_SERVER_REPLAY_QUEUE,\n"
           "VONARO_SERVER_LOG_LEVEL, VONARO_SERVER_LOG_SAMPLE, VONARO_SERVER_ANSWER_CACHE_MB,\n"
           "VONARO_SERVER_HOST_KEY, VONARO_SERVER_ASSERTION_MAX_AGE, VONARO_SERVER_ADDRESS_REGISTRATIONS,\n"
           "VONARO_SERVER_PLAYER_REGISTRATIONS, VONARO_SERVER_ADDRESS_WRITES, VONARO_SERVER_PLAYER_WRITES and\n"
           "VONARO_SERVER_METRICS_LISTEN;\n"
           "flags win.\n";
}

ParsedOptions ServerOptions::parse(const std::vector<std::string>& args, const Environment& environment,
                                           const std::string& builtInContent) {
    static const std::map<std::string, const char*> kFlags = {
        {"--listen", "VONARO_SERVER_LISTEN"},   {"--data-dir", "VONARO_SERVER_DATA_DIR"},
        {"--content", "VONARO_SERVER_CONTENT"}, {"--db", "VONARO_SERVER_DB"},
        {"--threads", "VONARO_SERVER_THREADS"},
        {"--request-timeout", "VONARO_SERVER_REQUEST_TIMEOUT"},
        {"--idle-timeout", "VONARO_SERVER_IDLE_TIMEOUT"},
        {"--max-connections", "VONARO_SERVER_MAX_CONNECTIONS"},
        {"--game-resources", "VONARO_SERVER_GAME_RESOURCES"},
        {"--log-level", "VONARO_SERVER_LOG_LEVEL"},
        {"--log-sample", "VONARO_SERVER_LOG_SAMPLE"},
        {"--answer-cache-mb", "VONARO_SERVER_ANSWER_CACHE_MB"},
        {"--game-ticket-lifetime", "VONARO_SERVER_GAME_TICKET_LIFETIME"},
        {"--game-tickets-per-player", "VONARO_SERVER_GAME_TICKETS_PER_PLAYER"},
        {"--replay-checkers", "VONARO_SERVER_REPLAY_CHECKERS"},
        {"--replay-checker", "VONARO_SERVER_REPLAY_CHECKER"},
        {"--replay-queue", "VONARO_SERVER_REPLAY_QUEUE"},
        {"--host-key", "VONARO_SERVER_HOST_KEY"},
        {"--assertion-max-age", "VONARO_SERVER_ASSERTION_MAX_AGE"},
        {"--address-registrations", "VONARO_SERVER_ADDRESS_REGISTRATIONS"},
        {"--player-registrations", "VONARO_SERVER_PLAYER_REGISTRATIONS"},
        {"--address-writes", "VONARO_SERVER_ADDRESS_WRITES"},
        {"--player-writes", "VONARO_SERVER_PLAYER_WRITES"},
        {"--metrics-listen", "VONARO_SERVER_METRICS_LISTEN"},
    };
    static const std::map<std::string, bool ServerOptions::*> kSwitches = {
        {"--require-replay", &ServerOptions::requireReplay},
        {"--allow-autoplay", &ServerOptions::allowAutoplay},
    };
    std::map<std::string, std::string> values;
    for (const auto& [flag, variable] : kFlags) {
        if (auto value = environment(variable); value && !value->empty()) values[flag] = *value;
    }
    ServerOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            options.help = true;
            return {options, {}};
        }
        if (args[i] == "--version") {
            options.version = true;
            return {options, {}};
        }
        if (const auto flag = kSwitches.find(args[i]); flag != kSwitches.end()) {
            options.*(flag->second) = true;
            continue;
        }
        if (args[i] == "--no-require-replay") {
            options.requireReplay = false;
            continue;
        }
        if (kFlags.count(args[i]) == 0) return {std::nullopt, "unknown argument " + args[i]};
        // An empty value is none: it would name no folder or file (the environment's are skipped).
        if (i + 1 >= args.size() || args[i + 1].empty()) return {std::nullopt, args[i] + " needs a value"};
        values[args[i]] = args[i + 1];
        ++i;
    }
    for (const auto& [flag, host, port] : {std::tuple{"--listen", &options.host, &options.port},
                                            std::tuple{"--metrics-listen", &options.metricsHost, &options.metricsPort}}) {
        if (values.count(flag) != 0 && !setListen(*host, *port, values[flag])) {
            return {std::nullopt, std::string(flag) + " " + values[flag] + ": expected HOST:PORT with PORT 0 to 65535"};
        }
    }
    if (values.count("--threads") != 0) {
        const auto threads = wholeNumber(values["--threads"]);
        if (!threads || *threads < 1 || *threads > static_cast<long long>(kMaxThreads)) {
            return {std::nullopt, "--threads " + values["--threads"] + ": expected 1 to 1024"};
        }
        options.threads = static_cast<size_t>(*threads);
    }
    for (const auto& [flag, target] : {std::pair{"--request-timeout", &options.requestTimeoutMs},
                                        std::pair{"--idle-timeout", &options.idleTimeoutMs}}) {
        if (values.count(flag) == 0) continue;
        const auto value = milliseconds(values[flag]);
        if (!value) return {std::nullopt, std::string(flag) + " " + values[flag] + ": expected seconds from 0.01 to 3600"};
        *target = *value;
    }
    for (const auto& [flag, target, low, high] :
         {std::tuple{"--max-connections", &options.maxConnections, 1LL, kMaxConnections},
          std::tuple{"--game-tickets-per-player", &options.gameTicketsPerPlayer, 1LL, kMaxTicketsPerPlayer},
          std::tuple{"--replay-checkers", &options.replayCheckers, 1LL, kMaxReplayCheckers},
          std::tuple{"--replay-queue", &options.replayQueue, 0LL, kMaxReplayQueue},
          std::tuple{"--answer-cache-mb", &options.answerCacheMiB, 0LL, kMaxAnswerCacheMiB}}) {
        if (values.count(flag) == 0) continue;
        const auto value = wholeNumber(values[flag]);
        if (!value || *value < low || *value > high) {
            return {std::nullopt, std::string(flag) + " " + values[flag] + ": expected " + std::to_string(low) +
                                      " to " + std::to_string(high)};
        }
        *target = static_cast<size_t>(*value);
    }
    if (values.count("--game-ticket-lifetime") != 0) {
        const auto seconds = wholeNumber(values["--game-ticket-lifetime"]);
        if (!seconds || *seconds < 1 || *seconds > kMaxTicketLifetimeSeconds) {
            return {std::nullopt, "--game-ticket-lifetime " + values["--game-ticket-lifetime"] + ": expected 1 to " +
                                      std::to_string(kMaxTicketLifetimeSeconds) + " seconds"};
        }
        options.gameTicketLifetimeSeconds = static_cast<int>(*seconds);
    }
    if (values.count("--log-level") != 0) {
        const auto level = RequestLog::parseLevel(values["--log-level"]);
        if (!level) return {std::nullopt, "--log-level " + values["--log-level"] + ": expected off, errors, refusals or requests"};
        options.logLevel = *level;
    }
    if (values.count("--log-sample") != 0) {
        const auto sample = wholeNumber(values["--log-sample"]);
        if (!sample || *sample < 1 || *sample > kMaxLogSample) {
            return {std::nullopt, "--log-sample " + values["--log-sample"] + ": expected 1 to 1000000"};
        }
        options.logSample = static_cast<unsigned>(*sample);
    }
    IdentitySettings& identity = options.identity;
    for (const auto& [flag, target] : {std::pair{"--address-registrations", &identity.addressRegistrationsPerMinute},
                                        std::pair{"--player-registrations", &identity.playerRegistrationsPerMinute},
                                        std::pair{"--address-writes", &identity.addressWritesPerMinute},
                                        std::pair{"--player-writes", &identity.playerWritesPerMinute}}) {
        if (values.count(flag) == 0) continue;
        const auto perMinute = wholeNumber(values[flag]);
        if (!perMinute || *perMinute > kMaxPerMinute) {
            return {std::nullopt, std::string(flag) + " " + values[flag] + ": expected 0 to 1000000 a minute"};
        }
        *target = static_cast<unsigned>(*perMinute);
    }
    if (values.count("--assertion-max-age") != 0) {
        const auto age = wholeNumber(values["--assertion-max-age"]);
        if (!age || *age < 1 || *age > kMaxAssertionAgeSeconds) {
            return {std::nullopt, "--assertion-max-age " + values["--assertion-max-age"] + ": expected 1 to 604800 seconds"};
        }
        identity.assertionMaxAgeSeconds = *age;
    }
    if (values.count("--host-key") != 0) {
        const auto key = HostAssertion::fromHex(values["--host-key"], HostAssertion::kPublicKeyBytes);
        if (!key) return {std::nullopt, "--host-key: expected the platform's public key, 64 hexadecimal digits"};
        identity.hostKey = *key;
    }
    options.dataDir = values.count("--data-dir") != 0 ? values["--data-dir"] : defaultDataDir(environment);
    options.contentDir = values.count("--content") != 0 ? values["--content"] : builtInContent;
    if (values.count("--game-resources") != 0) options.gameResources = values["--game-resources"];
    if (values.count("--replay-checker") != 0) options.replayChecker = values["--replay-checker"];
    std::string error;
    const std::string url =
        values.count("--db") != 0 ? values["--db"] : "sqlite:" + options.dataDir + "/vonaro.sqlite3";
    if (!setDatabase(options, url, error)) return {std::nullopt, error};
    return {options, {}};
}

}  // namespace vonaro::server

// vonaro-server: the game server. Prints "vonaro-server: listening on HOST:PORT" on standard
// output once it accepts connections, one line per request on standard error, and stops
// cleanly on SIGINT or SIGTERM.

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ApiHandler.h"
#include "DatabaseCommands.h"
#include "DatabaseLock.h"
#include "ReplaySimulator.h"
#include "GameServer.h"
#include "HostAssertion.h"
#include "ResourceHandler.h"
#include "ServerOptions.h"
#include "SongCatalogue.h"
#include "SongCommands.h"
#include "PostgresModule.h"
#include "SqliteStorage.h"
#include "VonaroVersion.h"
#include "TicketBook.h"

using namespace vonaro::server;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "vonaro-server: %s\n", message.c_str());
    return 1;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// Descriptors kept beside the client connections: database connections (one per thread),
// the catalogue, the log and the transport's own.
size_t reservedDescriptors(size_t threads) {
    return 64 + 2 * threads;
}

// Raises the open-file limit to the hard limit and returns how many connections fit in it.
size_t connectionsThatFit(const ServerOptions& options) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return options.maxConnections;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const size_t reserved = reservedDescriptors(options.threads);
    // Two descriptors a connection: its socket, and the song file it may be sending.
    const size_t available = limit.rlim_cur > reserved + 2 ? (static_cast<size_t>(limit.rlim_cur) - reserved) / 2 : 1;
    if (available >= options.maxConnections) return options.maxConnections;
    std::fprintf(stderr, "vonaro-server: --max-connections %zu lowered to %zu, the open-file limit\n",
                 options.maxConnections, available);
    return available;
}

// Grades being checked or waiting for a checker, and writes waiting for the disk, hold a
// request thread each (RequestWait), and a connection is served by the threads of its own
// set: every set has a standby thread for each check in flight and for each of its threads,
// so reads find a thread even when every check is in their set. The --threads threads are
// what computes at once.
HttpServer::Settings transportSettings(const ServerOptions& options, size_t checksInFlight) {
    HttpServer::Settings settings;
    settings.threads = options.threads;
    settings.threadsPerSet = HttpServer::kThreadsPerSet;
    settings.standbyPerSet = checksInFlight + HttpServer::kThreadsPerSet;
    settings.maxConnections = connectionsThatFit(options);
    settings.requestTimeout = std::chrono::milliseconds(options.requestTimeoutMs);
    settings.writeTimeout = settings.requestTimeout;
    settings.idleTimeout = std::chrono::milliseconds(options.idleTimeoutMs);
    return settings;
}

// A folder an installed server finds beside it (the server in PREFIX/bin, the folder at
// PREFIX/`installed`), else the build's own `built`.
std::string besideOrBuilt(const char* installed, const char* built) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path executable = fs::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        const fs::path beside = (executable.parent_path() / ".." / installed).lexically_normal();
        if (fs::is_directory(beside, failed)) return beside.string();
    }
    return built;
}

std::string builtInContent() { return besideOrBuilt("share/vonaro-server/content", VONARO_SERVER_CONTENT_DIR); }

// The game's resources, which the replay checks play with.
std::string builtInGameResources() { return besideOrBuilt("share/vonaro", VONARO_GAME_RESOURCES_DIR); }

// The replay checker that comes with this server: beside its executable.
std::string checkerExecutable() {
    std::error_code failed;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failed);
    return (executable.parent_path() / "vonaro-replay-checker").string();
}

size_t usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
}

ReplaySimulator::Settings replaySettings(const ServerOptions& options) {
    ReplaySimulator::Settings settings;
    settings.allowAutoplay = options.allowAutoplay;
    settings.pool.executable = options.replayChecker.empty() ? checkerExecutable() : options.replayChecker;
    settings.pool.args = {"--songs", options.contentDir, "--game-resources",
                          options.gameResources.empty() ? builtInGameResources() : options.gameResources,
                          "--work-dir", options.dataDir + "/replay-check"};
    settings.pool.checkers = options.replayCheckers > 0 ? options.replayCheckers : usableCores();
    settings.pool.maxWaiting = options.replayQueue;
    return settings;
}

// Blocks SIGINT and SIGTERM in every thread and stops the server from one waiting thread.
std::thread stopOnSignal(GameServer& server) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return std::thread([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        if (received != 0) server.stop();
    });
}

int serve(const ServerOptions& options) {
    std::error_code made;
    std::filesystem::create_directories(options.dataDir, made);
    if (made) return fail("cannot create data directory " + options.dataDir + ": " + made.message());
    std::string error;
    const auto catalogue = SongCatalogue::load(options.contentDir, error);
    if (!catalogue) return fail("content: " + error);
    const auto resources = ResourceHandler::load(*catalogue, error);
    if (!resources) return fail("content: " + error);
    // A SQLite database has one server: a second one on it stops here, naming the first.
    std::optional<DatabaseLock> databaseLock;
    if (options.postgresConnection.empty()) {
        databaseLock = DatabaseLock::acquire(options.databasePath, error);
        if (!databaseLock) return fail(error);
    }
    std::unique_ptr<Storage> storage;
    try {
        if (options.postgresConnection.empty()) {
            storage = std::make_unique<SqliteStorage>(options.databasePath, options.threads);
        } else {
            storage = openPostgresStorage(options.postgresConnection, options.threads);
        }
    } catch (const StorageError& e) {
        return fail(e.what());
    }
    ApiHandler api(*storage, *catalogue, &ApiHandler::localDay);
    api.guardIdentities(options.identity);
    api.cacheAnswers(options.answerCacheMiB * 1024 * 1024);
    const ReplaySimulator::Settings checks = replaySettings(options);
    std::unique_ptr<ReplaySimulator> replays;
    try {
        replays = std::make_unique<ReplaySimulator>(*catalogue, checks);
    } catch (const std::runtime_error& e) {
        return fail(e.what());
    }
    TicketBook tickets({std::chrono::seconds(options.gameTicketLifetimeSeconds), options.gameTicketsPerPlayer});
    api.checkReplays(*replays, tickets, options.requireReplay);
    std::fprintf(stderr, "vonaro-server: %zu replay checkers; %s%s\n", checks.pool.checkers,
                 options.requireReplay ? "only grades with their replay and game ticket are saved"
                                       : "grades without a replay are saved too (--no-require-replay)",
                 options.allowAutoplay ? "; the built-in player's replays are ranked (--allow-autoplay)" : "");
    Metrics metrics;
    replays->reportTo(metrics);
    const WebPages pages(*storage, *catalogue, &ApiHandler::localDay);
    GameServer server(api, *resources, *storage, transportSettings(options, checks.pool.checkers + checks.pool.maxWaiting),
                      {options.logLevel, options.logSample}, metrics, pages);
    const int port = server.bind(options.host, options.port);
    if (port < 0) {
        return fail("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                    " (address in use or not available)");
    }
    if (!options.metricsHost.empty()) {
        const int metricsPort = server.bindMetrics(options.metricsHost, options.metricsPort);
        if (metricsPort < 0) {
            return fail("cannot listen on " + options.metricsHost + ":" + std::to_string(options.metricsPort) +
                        " for metrics (address in use or not available)");
        }
        std::printf("vonaro-server: metrics on %s:%d\n", options.metricsHost.c_str(), metricsPort);
    }
    if (databaseLock) databaseLock->describe("listening on " + options.host + ":" + std::to_string(port));
    std::thread signalThread = stopOnSignal(server);
    if (options.identity.hostKey.empty()) {
        std::printf("vonaro-server: first-come mode: no --host-key, so a new host id goes to whoever registers "
                    "it first\n");
    } else {
        std::printf("vonaro-server: host assertions checked with host key %s (at most %lld s old)\n",
                    HostAssertion::toHex(options.identity.hostKey).c_str(),
                    static_cast<long long>(options.identity.assertionMaxAgeSeconds));
    }
    std::printf("vonaro-server: listening on %s:%d\n", options.host.c_str(), port);
    std::fflush(stdout);
    const bool served = server.run();
    // Wake the signal thread if the server ended on its own.
    kill(getpid(), SIGTERM);
    signalThread.join();
    return served ? 0 : fail("serving stopped on an error");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (DatabaseCommands::isCommand(args)) return DatabaseCommands::run(args, environment, builtInContent());
    if (SongCommands::isCommand(args)) return SongCommands::run(args, environment, builtInContent());
    const auto parsed = ServerOptions::parse(args, environment, builtInContent());
    if (!parsed.options) {
        std::fprintf(stderr, "vonaro-server: %s\n%s", parsed.error.c_str(), ServerOptions::usage().c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(ServerOptions::usage().c_str(), stdout);
        return 0;
    }
    if (parsed.options->version) {
        std::printf("vonaro-server %s\n", vonaro::kVersion);
        return 0;
    }
    return serve(*parsed.options);
}

// vonaro-server: the game server. Prints "vonaro-server: listening on HOST:PORT" on standard
// output once it accepts connections, one line per request on standard error, and stops
// cleanly on SIGINT or SIGTERM.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ApiHandler.h"
#include "GameServer.h"
#include "ResourceHandler.h"
#include "ServerOptions.h"
#include "SongCatalogue.h"
#include "PostgresStorage.h"
#include "SqliteStorage.h"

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
    std::unique_ptr<Storage> storage;
    try {
        if (options.postgresConnection.empty()) {
            storage = std::make_unique<SqliteStorage>(options.databasePath, options.threads);
        } else {
            storage = std::make_unique<PostgresStorage>(options.postgresConnection, options.threads);
        }
    } catch (const StorageError& e) {
        return fail(e.what());
    }
    ApiHandler api(*storage, *catalogue, &ApiHandler::localDay);
    GameServer server(api, *resources, *storage, options.threads);
    const int port = server.bind(options.host, options.port);
    if (port < 0) {
        return fail("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                    " (address in use or not available)");
    }
    std::thread signalThread = stopOnSignal(server);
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
    const auto parsed = ServerOptions::parse(args, environment, VONARO_SERVER_CONTENT_DIR);
    if (!parsed.options) {
        std::fprintf(stderr, "vonaro-server: %s\n%s", parsed.error.c_str(), ServerOptions::usage().c_str());
        return 2;
    }
    if (parsed.options->help) {
        std::fputs(ServerOptions::usage().c_str(), stdout);
        return 0;
    }
    return serve(*parsed.options);
}

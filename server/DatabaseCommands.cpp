#include "DatabaseCommands.h"

#include <cstdio>

#include "DatabaseLock.h"
#include "SqliteBackup.h"

namespace vonaro::server {
namespace {

int failed(const std::string& message, int status) {
    std::fprintf(stderr, "vonaro-server: %s\n", message.c_str());
    return status;
}

}  // namespace

bool DatabaseCommands::isCommand(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "backup" || args[0] == "restore");
}

int DatabaseCommands::run(const std::vector<std::string>& args, const ServerOptions::Environment& environment,
                          const std::string& builtInContent) {
    const std::string& command = args[0];
    if (args.size() < 2 || args[1].empty() || args[1][0] == '-') {
        return failed(command + " needs a FILE: vonaro-server " + command + " FILE [--data-dir DIR | --db sqlite:PATH]", 2);
    }
    const std::string& file = args[1];
    const auto parsed = ServerOptions::parse({args.begin() + 2, args.end()}, environment, builtInContent);
    if (!parsed.options) return failed(parsed.error, 2);
    const ServerOptions& options = *parsed.options;
    if (!options.postgresConnection.empty()) {
        return failed(command + " works on SQLite databases; for PostgreSQL use pg_dump -Fc and pg_restore "
                                "(docs/server.md)",
                      2);
    }
    std::string error;
    if (command == "backup") {
        if (!SqliteBackup::backup(options.databasePath, file, error)) return failed(error, 1);
        std::printf("vonaro-server: copied %s to %s\n", options.databasePath.c_str(), file.c_str());
        return 0;
    }
    auto lock = DatabaseLock::acquire(options.databasePath, error);
    if (!lock) return failed("cannot restore: " + error, 1);
    lock->describe("restoring " + file);
    if (!SqliteBackup::restore(file, options.databasePath, error)) return failed(error, 1);
    std::printf("vonaro-server: restored %s from %s\n", options.databasePath.c_str(), file.c_str());
    return 0;
}

}  // namespace vonaro::server

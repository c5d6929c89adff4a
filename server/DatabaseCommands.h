#pragma once
// The server's commands on its database, run instead of serving:
//   vonaro-server backup FILE [settings]    a consistent copy of the SQLite database, taken
//                                           while a server may be using it
//   vonaro-server restore FILE [settings]   FILE (such a copy) in place of the database, only
//                                           while no server uses it
// The settings (--data-dir, --db) name the database as they do for serving. PostgreSQL
// databases are refused with the commands to use there (pg_dump, pg_restore).

#include <string>
#include <vector>

#include "ServerOptions.h"

namespace vonaro::server {

class DatabaseCommands {
public:
    // True when `args` start with one of the commands.
    static bool isCommand(const std::vector<std::string>& args);
    // Runs the command of `args` with the settings parsed from the rest; the exit status
    // (0, 1 when it failed, 2 for bad arguments), having printed what happened.
    static int run(const std::vector<std::string>& args, const ServerOptions::Environment& environment,
                   const std::string& builtInContent);
};

}  // namespace vonaro::server

#pragma once
// Copies of a SQLite game database: backup() takes a consistent copy of a database in use
// (SQLite's online backup: the copy is one moment of the database, while the server goes on
// reading and writing), restore() puts such a copy back in place of a database no server
// uses. Both write to a temporary file beside the target and rename it into place, so a
// failure leaves the target as it was. Errors are returned as one line naming the file.

#include <string>

namespace vonaro::server {

class SqliteBackup {
public:
    // Copies the database at `databasePath` to `copyPath`; false with `error` set.
    static bool backup(const std::string& databasePath, const std::string& copyPath, std::string& error);
    // Checks that `copyPath` is a game database this server can open (not a newer one's),
    // then replaces the database at `databasePath` with it; the caller holds the database's
    // lock (no server is using it). False with `error` set.
    static bool restore(const std::string& copyPath, const std::string& databasePath, std::string& error);
};

}  // namespace vonaro::server

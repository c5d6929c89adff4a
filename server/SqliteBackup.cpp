#include "SqliteBackup.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "Storage.h"
#include "StorageSchema.h"

namespace vonaro::server {
namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

Database open(const std::string& path, int flags, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);  // the server's writer holds its lock only briefly
    return Database(db);
}

// Copies every page of `from` into `to` in one pass.
bool copyPages(sqlite3* from, sqlite3* to, const std::string& what, std::string& error) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        error = what + ": " + sqlite3_errmsg(to);
        return false;
    }
    int step = SQLITE_OK;
    do {
        step = sqlite3_backup_step(backup, -1);
        if (step == SQLITE_BUSY || step == SQLITE_LOCKED) sqlite3_sleep(50);
    } while (step == SQLITE_OK || step == SQLITE_BUSY || step == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) {
        error = what + ": " + sqlite3_errstr(step);
        return false;
    }
    return true;
}

// Writes a copy of `from` into `target` through a temporary file beside it.
bool writeCopy(sqlite3* from, const std::string& target, const std::string& what, std::string& error) {
    const std::string temporary = target + ".partial";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    {
        Database to = open(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        if (!to || !copyPages(from, to.get(), what, error)) {
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, target, renamed);
    if (renamed) {
        error = "cannot put " + temporary + " in place of " + target + ": " + renamed.message();
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

// The schema version recorded in `db`, or -1 when it has none (not a game database).
long long schemaVersion(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    long long version = -1;
    if (sqlite3_prepare_v2(db, schema::kSelectVersion, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

}  // namespace

bool SqliteBackup::backup(const std::string& databasePath, const std::string& copyPath, std::string& error) {
    if (!std::filesystem::exists(databasePath)) {
        error = "no database at " + databasePath;
        return false;
    }
    Database from = open(databasePath, SQLITE_OPEN_READONLY, error);
    return from && writeCopy(from.get(), copyPath, "copying " + databasePath + " to " + copyPath, error);
}

bool SqliteBackup::restore(const std::string& copyPath, const std::string& databasePath, std::string& error) {
    Database from = open(copyPath, SQLITE_OPEN_READONLY, error);
    if (!from) return false;
    const long long version = schemaVersion(from.get());
    if (version < 1) {
        error = copyPath + " is not a game database (it has no schema version)";
        return false;
    }
    if (version > kSchemaVersion) {
        error = copyPath + " was written by a newer server (schema " + std::to_string(version) + ", this one knows " +
                std::to_string(kSchemaVersion) + ")";
        return false;
    }
    // The old database's journal files would be replayed into the copy: they go with it.
    std::error_code ignored;
    if (!writeCopy(from.get(), databasePath, "restoring " + copyPath + " to " + databasePath, error)) return false;
    std::filesystem::remove(databasePath + "-wal", ignored);
    std::filesystem::remove(databasePath + "-shm", ignored);
    return true;
}

}  // namespace vonaro::server

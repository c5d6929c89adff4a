#pragma once
// One SQLite connection with its prepared statements, for SqliteStorage. A connection is used
// by one thread at a time (the storage's pool hands it out). Statements are prepared once per
// connection and reset after each use; values are always bound, never pasted into SQL.
// Every SQLite failure throws StorageError naming the statement and SQLite's message.

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vonaro::server {

class SqliteConnection;

// A prepared statement in use: binds, steps, reads columns; resets itself when it goes.
class SqliteQuery {
public:
    SqliteQuery(SqliteConnection& connection, sqlite3_stmt* statement);
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    SqliteQuery& bind(int index, int64_t value);
    SqliteQuery& bind(int index, std::string_view value);
    // Advances to the next row; false when there is none.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    [[nodiscard]] int64_t integer(int column) const;
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] bool isNull(int column) const;

private:
    SqliteConnection& connection_;
    sqlite3_stmt* statement_;
};

class SqliteConnection {
public:
    // Opens (creating when missing) the database file; throws StorageError.
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs SQL text without parameters (schema, pragmas, transaction control).
    void execute(const char* sql);
    // The prepared statement for `sql` (prepared on first use).
    SqliteQuery query(const char* sql);
    [[nodiscard]] int64_t changes() const;
    [[noreturn]] void fail(std::string_view what) const;

private:
    sqlite3* db_ = nullptr;
    std::map<const char*, sqlite3_stmt*> statements_;  // keyed by the SQL text's address
};

}  // namespace vonaro::server

#include "SqliteConnection.h"

#include "Storage.h"

namespace vonaro::server {

SqliteQuery::SqliteQuery(SqliteConnection& connection, sqlite3_stmt* statement)
    : connection_(connection), statement_(statement) {}

SqliteQuery::~SqliteQuery() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

SqliteQuery& SqliteQuery::bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) connection_.fail("bind");
    return *this;
}

SqliteQuery& SqliteQuery::bind(int index, std::string_view value) {
    if (sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        connection_.fail("bind");
    }
    return *this;
}

bool SqliteQuery::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    connection_.fail(sqlite3_sql(statement_));
}

void SqliteQuery::run() {
    while (step()) {
    }
}

int64_t SqliteQuery::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteQuery::text(int column) const {
    const unsigned char* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    if (bytes == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

bool SqliteQuery::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

namespace {

// SQLite counts the memory it holds under one global lock on every allocation and free;
// nothing here reads the counts, and with many reader threads the lock is contended. Only
// possible before SQLite's first use in the process (else refused, and nothing changes).
void stopMemoryCounts() {
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    stopMemoryCounts();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StorageError("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 10000);
}

SqliteConnection::~SqliteConnection() {
    for (auto& entry : statements_) sqlite3_finalize(entry.second);
    sqlite3_close(db_);
}

void SqliteConnection::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw StorageError(std::string("SQL failed (") + sql + "): " + message);
    }
}

SqliteQuery SqliteConnection::query(const char* sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            fail(sql);
        }
        found = statements_.emplace(sql, statement).first;
    }
    return SqliteQuery(*this, found->second);
}

int64_t SqliteConnection::changes() const {
    return sqlite3_changes64(db_);
}

void SqliteConnection::fail(std::string_view what) const {
    throw StorageError(std::string("SQL failed (") + std::string(what) + "): " + sqlite3_errmsg(db_));
}

}  // namespace vonaro::server

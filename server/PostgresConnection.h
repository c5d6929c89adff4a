#pragma once
// One libpq connection for PostgresStorage, used by one thread at a time (the storage's pool
// hands it out). Statements are prepared once per connection session and run with their
// values bound as parameters, never pasted into SQL. A connection that the server dropped
// is opened again before its next use; a failure, including one that lost the connection
// in the middle of a call, throws StorageError and leaves the call undone or unanswered,
// never half-reported as success.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace vonaro::server {

// The rows of one statement; owns the libpq result.
class PostgresRows {
public:
    explicit PostgresRows(pg_result* result);
    [[nodiscard]] int count() const;
    [[nodiscard]] int64_t integer(int row, int column) const;
    [[nodiscard]] std::string text(int row, int column) const;
    [[nodiscard]] bool isNull(int row, int column) const;
    // The number of rows a data-changing statement touched.
    [[nodiscard]] int64_t changed() const;

private:
    struct Clear {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clear> result_;
};

class PostgresConnection {
public:
    // A connection to `address` (a libpq connection string or URL), opened on first use.
    explicit PostgresConnection(std::string address);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Runs SQL text without parameters (schema, transaction control).
    void execute(const char* sql);
    // Runs the statement `sql` (prepared on first use in this session) with `values` as
    // $1, $2, ...
    PostgresRows run(const char* sql, const std::vector<std::string>& values);
    // Opens the connection again if the server dropped it; throws StorageError if it cannot.
    void ensureOpen();

private:
    void open();
    [[noreturn]] void fail(const std::string& what, pg_result* result);

    std::string address_;
    pg_conn* connection_ = nullptr;
    std::set<const char*> prepared_;  // keyed by the SQL text's address, as named statements
};

}  // namespace vonaro::server

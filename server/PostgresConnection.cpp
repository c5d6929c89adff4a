#include "PostgresConnection.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>

#include "Storage.h"

namespace vonaro::server {
namespace {

std::string statementName(const char* sql) {
    char name[32];
    std::snprintf(name, sizeof name, "s%p", static_cast<const void*>(sql));
    return name;
}

}  // namespace

void PostgresRows::Clear::operator()(pg_result* result) const {
    PQclear(result);
}

PostgresRows::PostgresRows(pg_result* result) : result_(result) {}

int PostgresRows::count() const {
    return PQntuples(result_.get());
}

int64_t PostgresRows::integer(int row, int column) const {
    return std::strtoll(PQgetvalue(result_.get(), row, column), nullptr, 10);
}

std::string PostgresRows::text(int row, int column) const {
    return std::string(PQgetvalue(result_.get(), row, column),
                       static_cast<size_t>(PQgetlength(result_.get(), row, column)));
}

bool PostgresRows::isNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

int64_t PostgresRows::changed() const {
    return std::strtoll(PQcmdTuples(result_.get()), nullptr, 10);
}

PostgresConnection::PostgresConnection(std::string address) : address_(std::move(address)) {}

PostgresConnection::~PostgresConnection() {
    PQfinish(connection_);
}

void PostgresConnection::open() {
    PQfinish(connection_);
    prepared_.clear();
    connection_ = PQconnectdb(address_.c_str());
    if (PQstatus(connection_) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection_);
        PQfinish(connection_);
        connection_ = nullptr;
        throw StorageError("cannot connect to the PostgreSQL database: " + message);
    }
    PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr);
}

void PostgresConnection::ensureOpen() {
    if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) open();
}

void PostgresConnection::execute(const char* sql) {
    ensureOpen();
    PGresult* result = PQexec(connection_, sql);
    if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK) {
        fail(sql, result);
    }
    PQclear(result);
}

PostgresRows PostgresConnection::run(const char* sql, const std::vector<std::string>& values) {
    ensureOpen();
    const std::string name = statementName(sql);
    if (prepared_.count(sql) == 0) {
        PGresult* result = PQprepare(connection_, name.c_str(), sql, 0, nullptr);
        if (PQresultStatus(result) != PGRES_COMMAND_OK) fail(sql, result);
        PQclear(result);
        prepared_.insert(sql);
    }
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const std::string& value : values) pointers.push_back(value.c_str());
    PGresult* result = PQexecPrepared(connection_, name.c_str(), static_cast<int>(pointers.size()),
                                      pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) fail(sql, result);
    return PostgresRows(result);
}

void PostgresConnection::fail(const std::string& what, pg_result* result) {
    std::string message = result != nullptr ? PQresultErrorMessage(result) : "";
    if (message.empty()) message = PQerrorMessage(connection_);
    PQclear(result);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    throw StorageError("SQL failed (" + what + "): " + message);
}

}  // namespace vonaro::server

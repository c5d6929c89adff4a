#pragma once
// The PostgreSQL storage lives in a module of its own (libvonaro_postgres.so, with libpq and
// the TLS, Kerberos and LDAP libraries libpq needs), loaded only when the server is given a
// PostgreSQL address: a server on SQLite, and every command that exits at once (--help,
// --version, the songs and database commands), never loads them. The module is found as
// engine/platform/RuntimeModule.h says and stays loaded.

#include <cstddef>
#include <memory>
#include <string>

#include "Storage.h"

namespace vonaro::server {

constexpr const char* kPostgresModuleFile = "libvonaro_postgres.so";
constexpr const char* kPostgresModuleEntry = "vonaroOpenPostgresStorage";
// The entry point: a new PostgresStorage the caller owns, or null with why in `error`.
using OpenPostgresStorage = Storage* (*)(const char* address, size_t connections, std::string* error);

// A PostgresStorage on `address` with `connections` connections, through the module; throws
// StorageError when the module does not load or the storage does not open.
std::unique_ptr<Storage> openPostgresStorage(const std::string& address, size_t connections);

}  // namespace vonaro::server

// The entry point of libvonaro_postgres.so (PostgresModule.h).

#include <exception>

#include "PostgresModule.h"
#include "PostgresStorage.h"

extern "C" __attribute__((visibility("default"))) vonaro::server::Storage* vonaroOpenPostgresStorage(
    const char* address, size_t connections, std::string* error) {
    try {
        return new vonaro::server::PostgresStorage(address, connections);
    } catch (const std::exception& e) {
        *error = e.what();
        return nullptr;
    }
}

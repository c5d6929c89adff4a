#include "PostgresModule.h"

#include "engine/platform/RuntimeModule.h"

namespace vonaro::server {

std::unique_ptr<Storage> openPostgresStorage(const std::string& address, size_t connections) {
    static std::string reasons;
    static const auto open = reinterpret_cast<OpenPostgresStorage>(
        engine::loadModuleEntry(kPostgresModuleFile, kPostgresModuleEntry, reasons));
    if (open == nullptr) throw StorageError(std::string("the PostgreSQL module does not load:") + reasons);
    std::string error;
    std::unique_ptr<Storage> storage(open(address.c_str(), connections, &error));
    if (!storage) throw StorageError(error);
    return storage;
}

}  // namespace vonaro::server

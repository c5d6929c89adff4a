#pragma once
// Starts libsodium once for the process (sodium_init is safe to call from many threads and
// more than once). Every user of the library calls require() first.

#include <cstddef>
#include <string>

namespace vonaro::server {

class SodiumLibrary {
public:
    // Throws std::runtime_error when the library cannot start (no random source).
    static void require();
    // `size` bytes in lower-case hexadecimal.
    static std::string toHex(const void* bytes, size_t size);
};

}  // namespace vonaro::server

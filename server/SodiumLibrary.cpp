/*
 * Starts libsodium and renders bytes as hexadecimal; a failed start is remembered, so each later
 * require() throws again without retrying.
 */
#include "SodiumLibrary.h"

#include <sodium.h>

#include <stdexcept>

namespace vonaro::server {

void SodiumLibrary::require() {
    static const bool started = sodium_init() >= 0;
    if (!started) throw std::runtime_error("libsodium could not start (no random source)");
}

std::string SodiumLibrary::toHex(const void* bytes, size_t size) {
    // sodium_bin2hex also writes a terminating NUL: 2 bytes need room for 5 characters, and
    // pop_back leaves the 4 digits.
    std::string text(2 * size + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), static_cast<const unsigned char*>(bytes), size);
    text.pop_back();
    return text;
}

}  // namespace vonaro::server

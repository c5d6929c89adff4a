#include "PlayerKey.h"

#include <sodium.h>

#include <array>

#include "SodiumLibrary.h"

namespace vonaro::server {
std::string PlayerKey::generate() {
    SodiumLibrary::require();
    std::array<unsigned char, kBytes> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    std::string text = SodiumLibrary::toHex(bytes.data(), bytes.size());
    sodium_memzero(bytes.data(), bytes.size());
    return text;
}

std::string PlayerKey::hash(std::string_view key) {
    SodiumLibrary::require();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
    return SodiumLibrary::toHex(digest.data(), digest.size());
}

bool PlayerKey::matches(std::string_view key, std::string_view storedHash) {
    if (!wellFormed(key) || storedHash.size() != 2 * crypto_hash_sha256_BYTES) return false;
    const std::string computed = hash(key);
    return sodium_memcmp(computed.data(), storedHash.data(), computed.size()) == 0;
}

bool PlayerKey::wellFormed(std::string_view key) {
    if (key.size() != kTextLength) return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace vonaro::server

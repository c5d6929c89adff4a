#pragma once
// A player's key: the secret that proves a call comes from the player's own game. Issued at
// registration as kBytes random bytes from the operating system (libsodium's randombytes,
// which reads getrandom), written as lower-case hexadecimal; the server keeps only its
// SHA-256 hash, also in hexadecimal, and compares hashes in constant time. Stateless; any
// thread.

#include <string>
#include <string_view>

namespace vonaro::server {

class PlayerKey {
public:
    static constexpr size_t kBytes = 32;
    static constexpr size_t kTextLength = 2 * kBytes;

    // A fresh key. Throws std::runtime_error when the library cannot start.
    static std::string generate();
    // The stored form of a key: hex SHA-256 of its text.
    static std::string hash(std::string_view key);
    // True when `key` is a well-formed key whose hash is `storedHash`; false for an empty
    // stored hash (a player registered before keys existed has none).
    static bool matches(std::string_view key, std::string_view storedHash);
    // kTextLength lower-case hexadecimal digits.
    static bool wellFormed(std::string_view key);
};

}  // namespace vonaro::server

#pragma once
// SHA-256 (FIPS 180-4) of a byte string: the digest a replay keeps of the game data file it
// was played with, so that a game server can tell that a replay belongs to its own copy of
// the song. Stateless.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    static Digest of(std::string_view bytes);
    // The digest as 64 lower-case hexadecimal digits.
    static std::string hex(const Digest& digest);
};

#pragma once
// The server's settings for players' identities (flags in ServerOptions, docs/server.md and
// docs/limits.md): the host platform's public key for host assertions and the rate limits of
// registrations and writes. Plain values.

#include <cstdint>
#include <string>

namespace vonaro::server {

struct IdentitySettings {
    static constexpr int64_t kDefaultAssertionMaxAgeSeconds = 300;
    static constexpr unsigned kDefaultAddressRegistrations = 60;
    static constexpr unsigned kDefaultPlayerRegistrations = 20;
    static constexpr unsigned kDefaultAddressWrites = 600;
    static constexpr unsigned kDefaultPlayerWrites = 120;

    // The host platform's Ed25519 public key (32 raw bytes); empty: first-come mode, where
    // a new host id is given to whoever registers it first and assertions are not read.
    std::string hostKey;
    // An assertion older than this, or dated more than PlayerGate::kFutureSkewSeconds
    // ahead of the server's clock, is refused.
    int64_t assertionMaxAgeSeconds = kDefaultAssertionMaxAgeSeconds;
    // Token buckets, per minute (0: no limit): registrations per address and per host id,
    // writes (grade saves) per address and per player.
    unsigned addressRegistrationsPerMinute = kDefaultAddressRegistrations;
    unsigned playerRegistrationsPerMinute = kDefaultPlayerRegistrations;
    unsigned addressWritesPerMinute = kDefaultAddressWrites;
    unsigned playerWritesPerMinute = kDefaultPlayerWrites;
};

}  // namespace vonaro::server

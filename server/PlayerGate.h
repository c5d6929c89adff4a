#pragma once
// Who a caller is: the registration rules that hand out game ids and player keys, the key
// check of every call that writes or reads a player's private data, and the rate limits of
// registrations and writes. The rules (docs/server.md, "Players' keys"):
//
//   a new host id            first-come mode: registered, a fresh key issued;
//                            with a host key: only with a valid host assertion for it
//   a known host id + its key     nickname, avatar and coin updated; no key in the answer
//   a known host id + a valid, newer host assertion
//                            claimed: a fresh key replaces the old one (a new device)
//   a known host id without a key (registered before keys existed), first-come mode
//                            a key issued, as for a new host id
//   anything else            403, nothing changed
//
// Rate limits: every registration takes a token of its address, and one of its host id once
// the caller has proved it may register it; every write takes one of its address, and one of
// its player once the key is checked, so another's flood never uses up an honest player's
// tokens. A refusal for a rate limit is a 429 with the seconds to wait.
//
// Thread-safe: storage is borrowed (outlives the gate), the limiters lock themselves; the
// clocks are injected so that tests step them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "IdentitySettings.h"
#include "RateLimiter.h"
#include "Storage.h"

namespace vonaro::server {

class PlayerGate {
public:
    // How far ahead of the server's clock an assertion may be dated (the platform's clock
    // may run a little fast).
    static constexpr int64_t kFutureSkewSeconds = 60;

    enum class Access { Read, Write };
    // Unix seconds.
    using WallClock = std::function<int64_t()>;

    struct Admission {
        int64_t id = 0;
        std::string issuedKey;  // the fresh key, or empty when the caller's own key was given
    };

    PlayerGate(Storage& storage, IdentitySettings settings, WallClock wallClock = unixSeconds,
               const RateLimiter::Clock& limiterClock = RateLimiter::steadySeconds);

    // Registers or claims the registration's host id for a caller at `peer` that sent `key`
    // and `assertion` (either may be missing); throws ApiRefusal.
    Admission admit(const Registration& registration, std::optional<std::string_view> key,
                    std::optional<std::string_view> assertion, const std::string& peer);
    // The id `uid` when `key` is that player's key (for a write, also a token of the
    // player's bucket); throws ApiRefusal (403 wrong or missing key, 404 no such player).
    int64_t requirePlayer(int64_t uid, std::optional<std::string_view> key, Access access);
    // Takes a write token of the address `peer`; throws ApiRefusal (429) without one.
    void limitWrites(const std::string& peer);

    [[nodiscard]] bool firstCome() const { return settings_.hostKey.empty(); }

    static int64_t unixSeconds();

private:
    // The claim time of a valid assertion for the host id, newer than `claimedAt`; throws 403.
    int64_t checkedAssertion(std::optional<std::string_view> assertion, int64_t hostId, int64_t claimedAt) const;
    Admission issue(const Registration& registration, const std::optional<PlayerIdentity>& known, int64_t claimedAt);
    static void take(RateLimiter& limiter, const std::string& caller, const char* what);

    Storage& storage_;
    IdentitySettings settings_;
    WallClock wallClock_;
    RateLimiter addressRegistrations_;
    RateLimiter playerRegistrations_;
    RateLimiter addressWrites_;
    RateLimiter playerWrites_;
};

}  // namespace vonaro::server

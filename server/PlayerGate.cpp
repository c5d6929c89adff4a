/*
 * Decides who may register a host id and who may act as a player, and slows down callers that ask
 * too often. A registration passes the address limit first, then either proves the current key and
 * keeps it, or earns a new one through a host assertion or, in first-come mode, by being first.
 * Storage receives key hashes only, and a refusal leaves as a thrown ApiRefusal carrying its HTTP
 * status.
 */
#include "PlayerGate.h"

#include <cstdio>
#include <ctime>

#include "AnswerWriter.h"
#include "ApiRefusal.h"
#include "HostAssertion.h"
#include "PlayerKey.h"

namespace vonaro::server {
namespace {

// Also names the caller in the registration limiter, so different ids must keep giving different
// texts.
std::string hostText(int64_t hostId) {
    return "host id " + std::to_string(hostId);
}

}  // namespace

PlayerGate::PlayerGate(Storage& storage, IdentitySettings settings, WallClock wallClock,
                       const RateLimiter::Clock& limiterClock)
    : storage_(storage),
      settings_(std::move(settings)),
      wallClock_(std::move(wallClock)),
      addressRegistrations_(settings_.addressRegistrationsPerMinute, limiterClock),
      playerRegistrations_(settings_.playerRegistrationsPerMinute, limiterClock),
      addressWrites_(settings_.addressWritesPerMinute, limiterClock),
      playerWrites_(settings_.playerWritesPerMinute, limiterClock) {}

int64_t PlayerGate::unixSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

void PlayerGate::take(RateLimiter& limiter, const std::string& caller, const char* what) {
    const RateLimiter::Wait wait = limiter.take(caller);
    if (wait.seconds == 0) return;
    // Logs only when the limiter reports the caller as newly limited, so a caller that keeps
    // trying does not fill the log with a line for each refusal.
    if (wait.newlyLimited) {
        std::fprintf(stderr, "vonaro-server: rate limit: %s is over %u %s a minute\n",
                     AnswerWriter::cleanText(caller.substr(0, 80)).c_str(), limiter.perMinute(), what);
    }
    throw ApiRefusal{429, std::string("too many ") + what + "; try again in " + std::to_string(wait.seconds) + " s",
                     wait.seconds};
}

// Returns the assertion's time, which issue() passes to storage as the new claim time. The next
// claim must be strictly newer: after one at 1000, another dated 1000 is refused and 1001 passes,
// so one assertion cannot claim the same id twice.
int64_t PlayerGate::checkedAssertion(std::optional<std::string_view> assertion, int64_t hostId,
                                     int64_t claimedAt) const {
    if (!assertion) throw ApiRefusal{403, hostText(hostId) + " needs its key or a host assertion"};
    std::string reason;
    const auto claim = HostAssertion::verify(*assertion, settings_.hostKey, reason);
    if (!claim) throw ApiRefusal{403, reason};
    if (claim->hostId != hostId) throw ApiRefusal{403, "the host assertion is for another host id"};
    const int64_t now = wallClock_();
    if (claim->time > now + kFutureSkewSeconds) throw ApiRefusal{403, "the host assertion is dated in the future"};
    // An age equal to the limit still passes: with 300 s, 300 is accepted and 301 refused.
    if (now - claim->time > settings_.assertionMaxAgeSeconds) {
        throw ApiRefusal{403, "the host assertion is older than " + std::to_string(settings_.assertionMaxAgeSeconds) +
                                  " s; ask the host for a new one"};
    }
    if (claim->time <= claimedAt) {
        throw ApiRefusal{403, "the host assertion is not newer than the last one that claimed " + hostText(hostId)};
    }
    return claim->time;
}

// Makes a fresh key for a caller whose right to the id is already settled. The plain key goes back
// only in the Admission. For a known player the old hash goes along with the new one, so storage
// can tell when the row has changed since it was read.
PlayerGate::Admission PlayerGate::issue(const Registration& registration, const std::optional<PlayerIdentity>& known,
                                        int64_t claimedAt) {
    take(playerRegistrations_, hostText(registration.hostId), "registrations");
    Admission admission;
    admission.issuedKey = PlayerKey::generate();
    const std::string keyHash = PlayerKey::hash(admission.issuedKey);
    const auto id = known ? storage_.updatePlayer(registration, known->keyHash, keyHash, claimedAt)
                          : storage_.createPlayer(registration, keyHash, claimedAt);
    // Another registration of the same host id changed the row between our read and write.
    if (!id) throw ApiRefusal{409, hostText(registration.hostId) + " was registered at the same moment; try again"};
    admission.id = *id;
    return admission;
}

PlayerGate::Admission PlayerGate::admit(const Registration& registration, std::optional<std::string_view> key,
                                        std::optional<std::string_view> assertion, const std::string& peer) {
    take(addressRegistrations_, "address " + peer, "registrations");
    const std::optional<PlayerIdentity> known = storage_.identityOfHost(registration.hostId);
    // The id's own limit is charged only after the key matches, so wrong keys do not use up the
    // real player's registrations. The hash and claim time stay as they were, and the empty issued
    // key in the result means no new key was made.
    if (known && key && PlayerKey::matches(*key, known->keyHash)) {
        take(playerRegistrations_, hostText(registration.hostId), "registrations");
        const auto id = storage_.updatePlayer(registration, known->keyHash, known->keyHash, known->claimedAt);
        if (!id) throw ApiRefusal{409, hostText(registration.hostId) + " was claimed at the same moment; try again"};
        return Admission{*id, {}};
    }
    if (!firstCome()) {
        // The assertion is checked while the arguments are evaluated, before issue() starts, so a
        // refused one costs the host id no token. An unregistered id counts as last claimed at 0.
        return issue(registration, known, checkedAssertion(assertion, registration.hostId, known ? known->claimedAt : 0));
    }
    // A player stored without a key is treated like an unregistered one: the first to register
    // receives its key.
    if (!known || known->keyHash.empty()) return issue(registration, known, 0);
    throw ApiRefusal{403, key ? "the key does not match " + hostText(registration.hostId) + "'s"
                              : hostText(registration.hostId) + " is registered: send its key"};
}

int64_t PlayerGate::requirePlayer(int64_t uid, std::optional<std::string_view> key, Access access) {
    const auto keyHash = storage_.keyHashOf(uid);
    if (!keyHash) throw ApiRefusal{404, "no player with uid " + std::to_string(uid)};
    if (!key) throw ApiRefusal{403, "missing field key: this call is the player's own"};
    if (!PlayerKey::matches(*key, *keyHash)) {
        throw ApiRefusal{403, keyHash->empty() ? "player " + std::to_string(uid) + " has no key yet: register again"
                                               : "the key does not match player " + std::to_string(uid) + "'s"};
    }
    // Comes after the key check, so only the player's own calls draw on this limit; other kinds of
    // access are not counted.
    if (access == Access::Write) take(playerWrites_, "player " + std::to_string(uid), "writes");
    return uid;
}

// Separate from requirePlayer(), which charges only the player's limit, so a write is held to both
// limits only where both are called.
void PlayerGate::limitWrites(const std::string& peer) {
    take(addressWrites_, "address " + peer, "writes");
}

}  // namespace vonaro::server

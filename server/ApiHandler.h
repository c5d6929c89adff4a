#pragma once
// Answers the calls of the game's API endpoint. A form body names the call in its field
// "api" (for example "api=HTTP_QUERY_USER_SONGS&uid=7"); every field is checked before
// anything is read or written, and a refused call answers an HTTP error status with a
// one-line reason and changes nothing. The calls and their answers: docs/server.md.
//
// Calls that write or read a player's private data carry the player's key (field "key") and
// go through requirePlayer; registration goes through the PlayerGate, which also keeps the
// rate limits. The key never appears in an answer but the registration's that issued it.
//
// Reads are answered from an AnswerCache while no write has come since the same request was
// last answered (only over storage that counts its writes: the server is the database's only
// writer). Storage and catalogue are borrowed (they outlive the handler); the handler is
// called from many request threads at once.

#include <array>
#include <cstdint>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "AnswerCache.h"
#include "ApiRefusal.h"
#include "FormDecoder.h"
#include "PlayerGate.h"

namespace vonaro::server {

struct Grade;
struct Song;

class ReplayVerifier;
class SongCatalogue;
class Storage;
class TicketBook;

struct ApiAnswer {
    int status = 200;
    std::string body;  // an answer in the grammar, or a refusal's reason with a line break
    std::string api;   // the call's name as sent (empty when none), for the request log
    int retryAfterSeconds = 0;  // with 429 or 503: sent as Retry-After; 0: none
    bool storageFailed = false;  // answered 500 because the database failed
};

class ApiHandler {
public:
    // The server's day number: today's scores count for the day they were earned on.
    using DayClock = std::function<int64_t()>;

    ApiHandler(Storage& storage, const SongCatalogue& catalogue, DayClock today);

    // From now on a grade that carries a replay (field "replay") is saved only when
    // `verifier` accepts it, and its replay is kept when it is the player's best on the song.
    // `tickets` issues game tickets (HTTP_GET_GAME_TICKET); a grade naming one (field
    // "ticket") is checked against its seed and spends it. With `requireReplay` a grade without
    // a replay and a ticket is refused. Without a verifier the replay field is ignored and no
    // ticket is issued. Call before serving; both outlive the handler.
    void checkReplays(ReplayVerifier& verifier, TicketBook& tickets, bool requireReplay);
    // Replaces the default identity settings (first-come mode, the default rate limits) and
    // the gate's clocks. Call before serving.
    void guardIdentities(const IdentitySettings& settings, PlayerGate::WallClock wallClock = PlayerGate::unixSeconds,
                         const RateLimiter::Clock& limiterClock = RateLimiter::steadySeconds);

    // Keeps up to `maxBytes` of read answers for identical requests (AnswerCache; the default
    // AnswerCache::kDefaultMaxBytes), 0 none. Without effect over storage that others may
    // write to. Call before serving.
    void cacheAnswers(size_t maxBytes);

    // `serverBase` ("http://HOST:PORT") begins the avatar addresses the server hands out;
    // `peer` is the caller's address, which rate limits count by.
    ApiAnswer handle(std::string_view formBody, const std::string& serverBase, const std::string& peer = "-") const;

    // The authenticated player of a call: field "uid" when field "key" is that player's key.
    // Every call that writes or reads a player's private data goes through it; a write also
    // takes a token of the player's write limit. Throws Refusal (403 without or with a wrong
    // key, 404 for no such player, 429 over the limit).
    int64_t requirePlayer(const FormFields& fields, PlayerGate::Access access) const;

    // Days since 1970-01-01 by the server's local calendar.
    static int64_t localDay();

    static constexpr size_t kRankRows = 50;
    static constexpr size_t kRecommendations = 20;
    static constexpr size_t kMaxFriendIds = 2000;
    static constexpr size_t kMaxNicknameBytes = 96;
    static constexpr size_t kMaxAvatarBytes = 512;

    // A refused call: HTTP status and one-line reason (thrown by the field checks).
    using Refusal = ApiRefusal;

private:
    // The answer to the call, not looked up in the cache.
    ApiAnswer answerOf(std::string_view formBody, const std::string& serverBase, const std::string& peer) const;
    ApiAnswer dispatch(const std::string& api, const FormFields& fields, const std::string& serverBase,
                       const std::string& peer) const;
    ApiAnswer registerPlayer(const FormFields& fields, const std::string& peer) const;
    ApiAnswer userInfo(const FormFields& fields, const std::string& serverBase) const;
    ApiAnswer rank(const FormFields& fields) const;
    ApiAnswer userSongs(const FormFields& fields) const;
    ApiAnswer friendList(const FormFields& fields, const std::string& serverBase) const;
    ApiAnswer recommendations(const FormFields& fields, const std::string& serverBase) const;
    ApiAnswer friendSongs(const FormFields& fields) const;
    const Song& songOf(const FormFields& fields) const;
    ApiAnswer gameTicket(const FormFields& fields) const;
    ApiAnswer saveGrade(const FormFields& fields) const;
    ApiAnswer saveGradeOf(int64_t playerId, const FormFields& fields) const;
    // Saves a grade that names a game ticket: claimed, checked against its seed, spent by
    // the save; released when refused.
    void saveTicketGrade(int64_t playerId, std::string_view ticketId, const FormFields& fields, const Song& song,
                         Grade& grade) const;
    // The replay kept for the grade, when it has one and `verifier_` accepts it (against
    // `seed` when the grade names a ticket).
    std::string checkedReplay(const FormFields& fields, const Song& song, const Grade& grade,
                              const std::optional<std::array<uint16_t, 3>>& seed) const;
    ApiAnswer bestReplay(const FormFields& fields) const;

    Storage& storage_;
    const SongCatalogue& catalogue_;
    DayClock today_;
    ReplayVerifier* verifier_ = nullptr;
    TicketBook* tickets_ = nullptr;
    bool requireReplay_ = false;
    // Mutable state of its own (the rate limiters lock themselves).
    std::unique_ptr<PlayerGate> gate_;
    std::unique_ptr<AnswerCache> answers_;  // null: nothing kept
};

}  // namespace vonaro::server

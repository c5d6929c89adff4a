#pragma once
// Answers the calls of the game's API endpoint. A form body names the call in its field
// "api" (for example "api=HTTP_QUERY_USER_SONGS&uid=7"); every field is checked before
// anything is read or written, and a refused call answers an HTTP error status with a
// one-line reason and changes nothing. The calls and their answers: docs/server.md.
//
// The handler holds no state of its own: storage and catalogue are borrowed (they outlive
// it) and it is called from many request threads at once.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "FormDecoder.h"

namespace vonaro::server {

struct Grade;
struct Song;

class ReplayVerifier;
class SongCatalogue;
class Storage;

struct ApiAnswer {
    int status = 200;
    std::string body;  // an answer in the grammar, or a refusal's reason with a line break
    std::string api;   // the call's name as sent (empty when none), for the request log
};

class ApiHandler {
public:
    // The server's day number: today's scores count for the day they were earned on.
    using DayClock = std::function<int64_t()>;

    ApiHandler(Storage& storage, const SongCatalogue& catalogue, DayClock today);

    // From now on a grade that carries a replay (field "replay") is saved only when
    // `verifier` accepts it, and its replay is kept when it is the player's best on the song;
    // with `requireReplay` a grade without one is refused. Without a verifier the field is
    // ignored. Call before serving; `verifier` outlives the handler.
    void checkReplays(ReplayVerifier& verifier, bool requireReplay);

    // `serverBase` ("http://HOST:PORT") begins the avatar addresses the server hands out.
    ApiAnswer handle(std::string_view formBody, const std::string& serverBase) const;

    // Days since 1970-01-01 by the server's local calendar.
    static int64_t localDay();

    static constexpr size_t kRankRows = 50;
    static constexpr size_t kRecommendations = 20;
    static constexpr size_t kMaxFriendIds = 2000;
    static constexpr size_t kMaxNicknameBytes = 96;
    static constexpr size_t kMaxAvatarBytes = 512;

    // A refused call: HTTP status and one-line reason (thrown by the field checks).
    struct Refusal;

private:
    ApiAnswer dispatch(const std::string& api, const FormFields& fields, const std::string& serverBase) const;
    ApiAnswer registerPlayer(const FormFields& fields) const;
    ApiAnswer userInfo(const FormFields& fields, const std::string& serverBase) const;
    ApiAnswer rank(const FormFields& fields) const;
    ApiAnswer userSongs(const FormFields& fields) const;
    ApiAnswer friendList(const FormFields& fields, const std::string& serverBase) const;
    ApiAnswer recommendations(const FormFields& fields, const std::string& serverBase) const;
    ApiAnswer friendSongs(const FormFields& fields) const;
    ApiAnswer saveGrade(const FormFields& fields) const;
    // The replay kept for the grade, when it has one and it is accepted.
    std::string checkedReplay(const FormFields& fields, const Song& song, const Grade& grade) const;
    ApiAnswer bestReplay(const FormFields& fields) const;

    Storage& storage_;
    const SongCatalogue& catalogue_;
    DayClock today_;
    ReplayVerifier* verifier_ = nullptr;
    bool requireReplay_ = false;
};

}  // namespace vonaro::server

#pragma once
// Talks to a vonaro-server as the game does: form bodies posted to the API endpoint with
// every value percent-encoded, answers cut into rows after the three-byte prefix and the
// tail learnt from the probe are removed. Like the game it keeps the player keys that
// registrations issue (one book for the whole test process, shared by every client) and
// sends a player's key with the calls that are the player's own (user info, songs, grade
// saves) unless the fields name a key themselves; postRaw sends exactly what it is given.

#include <string>
#include <utility>
#include <vector>

namespace servertest {

using Rows = std::vector<std::vector<std::string>>;
using Fields = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    int status = 0;     // 0 when the transfer failed
    std::string body;   // as received
    std::string contentLength;  // headers of a GET or HEAD answer
    std::string contentRange;
    std::string retryAfter;     // of a POST answer
};

class ApiClient {
public:
    // `sourceAddress`: the loopback address the client's connections come from (a caller
    // other than the default 127.0.0.1, for the per-address limits).
    explicit ApiClient(int port, std::string sourceAddress = {});

    // Posts the fields, each value percent-encoded (every byte but letters, digits, "-_.~").
    Reply post(const Fields& fields) const;
    // Posts a body exactly as given.
    Reply postRaw(const std::string& body) const;
    // Posts and cuts a 200 answer into rows (an empty answer is no rows); fails the current
    // test on any other status.
    Rows rows(const Fields& fields) const;
    // A GET (or HEAD) of `target` with optional extra headers.
    Reply get(const std::string& target, const std::vector<std::pair<std::string, std::string>>& headers = {},
              bool head = false) const;

    // Registers host id `hostId` with `nickname` (sending its key when the book has one) and
    // returns the game id, keeping the key the answer issues.
    std::string registerPlayer(int hostId, const std::string& nickname, const std::string& avatar = "") const;
    // Saves a grade; returns the status.
    int saveGrade(const std::string& uid, const std::string& songId, int score, int combo, int misses,
                  int medalGrade, int medalCombo, int medalHit) const;

    static std::string percentEncode(const std::string& value);
    // The data of an answer: prefix and the tail removed.
    static std::string data(const std::string& body);
    static Rows split(const std::string& data);

    static const std::string kTail;

    // The key the book holds for game id `uid` / host id `hostId`; empty when none.
    static std::string keyOf(const std::string& uid);
    static std::string keyOfHost(int hostId);

private:
    int port_;
    std::string sourceAddress_;
};

}  // namespace servertest

#pragma once
// Talks to a vonaro-server as the game does: form bodies posted to the API endpoint with
// every value percent-encoded, answers cut into rows after the three-byte prefix and the
// tail learnt from the probe are removed.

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
};

class ApiClient {
public:
    explicit ApiClient(int port);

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

    // Registers host id `hostId` with `nickname` and returns the game id.
    std::string registerPlayer(int hostId, const std::string& nickname, const std::string& avatar = "") const;
    // Saves a grade; returns the status.
    int saveGrade(const std::string& uid, const std::string& songId, int score, int combo, int misses,
                  int medalGrade, int medalCombo, int medalHit) const;

    static std::string percentEncode(const std::string& value);
    // The data of an answer: prefix and the tail removed.
    static std::string data(const std::string& body);
    static Rows split(const std::string& data);

    static const std::string kTail;

private:
    int port_;
};

}  // namespace servertest

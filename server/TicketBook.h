#pragma once
// Game tickets: a ranked game is bound to the server. Entering a song, the game asks for a
// ticket (api HTTP_GET_GAME_TICKET): a random id and a random seed that the game's note
// placement starts from. A grade is ranked only with the id of an open ticket of its player
// and song whose seed its replay was played with, and the ticket is spent by the save: a
// replay checks out once, against the one game it was played for.
//
// Tickets live in the server's memory: a ticket is redeemed at the server that issued it
// (a restart drops the open ones; their games are not ranked). An open ticket expires after
// `lifetime`; a player holds at most `perPlayer` open ones, and a further issue drops the
// player's oldest. Ids and seeds come from the OS's random source (getrandom).
//
// Thread-safe: every call takes the book's lock for a short map operation.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "ReplayVerifier.h"

namespace vonaro::server {

struct GameTicket {
    std::string id;  // 32 hex digits (128 random bits)
    int64_t playerId = 0;
    std::string songId;
    GameSeed seed{};
};

class TicketBook {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kDefaultLifetimeSeconds = 3600;  // songs are minutes long; pauses too
    static constexpr size_t kDefaultPerPlayer = 8;

    struct Settings {
        std::chrono::seconds lifetime{kDefaultLifetimeSeconds};
        size_t perPlayer = kDefaultPerPlayer;
    };

    // Why a ticket cannot be redeemed; Open when it can.
    enum class State { Open, Unknown, Spent, Expired, Foreign, OtherSong, InCheck, PlayerBusy };

    explicit TicketBook(Settings settings, Clock clock = &std::chrono::steady_clock::now);

    // A new open ticket of the player for the song.
    GameTicket issue(int64_t playerId, const std::string& songId);
    // Takes the open ticket `id` of the player and song for a check: until release or spend,
    // another grade naming it is refused (InCheck), and so is one naming another ticket of
    // the player (PlayerBusy): a player has one grade checked at a time, so one player's
    // flood of grades holds one replay checker. Anything but Open leaves the book as it was.
    State claim(const std::string& id, int64_t playerId, const std::string& songId, GameTicket& ticket);
    // A claimed ticket is open again (its grade was refused or not saved).
    void release(const std::string& id);
    // A claimed ticket is used: later grades naming it are refused (Spent) until it would have
    // expired.
    void spend(const std::string& id);

    // The status and one-line reason a grade naming a ticket in `state` is refused with.
    static std::pair<int, std::string> refusal(State state);
    static constexpr int kBusyRetryAfterSeconds = 1;  // with PlayerBusy's 429

private:
    struct Entry {
        GameTicket ticket;
        std::chrono::steady_clock::time_point issued;
        bool claimed = false;
        bool spent = false;
    };

    void dropExpired(std::chrono::steady_clock::time_point now);
    void erase(const std::string& id);
    void unclaim(const std::string& id, bool spent);
    void keepPlayerBound(int64_t playerId);

    Settings settings_;
    Clock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<int64_t, std::deque<std::string>> byPlayer_;  // each player's ids, oldest first
    std::unordered_set<int64_t> checking_;                          // players with a claimed ticket
    std::chrono::steady_clock::time_point lastSweep_{};
};

}  // namespace vonaro::server

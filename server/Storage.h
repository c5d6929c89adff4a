#pragma once
// The server's storage, behind one narrow interface so that another database can stand in
// for the embedded one. Every call is one unit of work: it either happens whole or not at
// all, and a call that reports success has reached durable storage. Failures of the
// database itself throw StorageError; the caller answers them as a server error.
//
// "day" is the server's day number (see ApiHandler): the today score of a player counts
// only for the day it was earned on.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vonaro::server {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Registration {
    int64_t hostId = 0;
    std::string nickname;
    std::string avatarUrl;
    int64_t coin = 0;
};

// What proves who a player is: the hash of the player's key (PlayerKey; empty for a player
// registered before keys existed) and the time of the last host assertion that claimed the
// id (0: none), which a later claim must be newer than.
struct PlayerIdentity {
    int64_t id = 0;
    std::string keyHash;
    int64_t claimedAt = 0;
};

struct Player {
    int64_t id = 0;
    int64_t hostId = 0;
    std::string nickname;
    std::string avatarUrl;
    int64_t coin = 0;
    int64_t totalScore = 0;
    int64_t todayScore = 0;  // 0 unless earned on the day asked about
    int64_t games = 0;       // grades saved
    int64_t songsPlayed = 0; // songs with a grade
};

// One finished game as the client reports it. Medal levels: 0 best .. 3 none.
struct Grade {
    std::string songId;
    int64_t score = 0;
    int64_t combo = 0;
    int64_t misses = 0;
    int64_t medalGrade = 3;
    int64_t medalCombo = 3;
    int64_t medalHit = 3;
    std::string replay;  // its checked replay (as sent), or empty
};

// The replay kept of a player's best game on a song, and that game's score.
struct BestReplay {
    int64_t score = 0;
    std::string replay;
};

// A player's best results on one song: the highest score and combo, the fewest misses and
// the best (lowest) level of each medal, each over every saved game of that song.
struct SongBest {
    std::string songId;
    int64_t score = 0;
    int64_t combo = 0;
    int64_t misses = 0;
    int64_t medalGrade = 3;
    int64_t medalCombo = 3;
    int64_t medalHit = 3;
};

struct RankEntry {
    int64_t playerId = 0;
    std::string nickname;
    int64_t score = 0;
};

enum class Board { Today, Total };

// The version of the tables this server reads and writes, kept in the schema_version table
// of each database. A backend brings an older database up to it at start and refuses one
// that is newer (written by a newer server that this one would misread).
constexpr int64_t kSchemaVersion = 3;

inline void requireKnownSchema(int64_t found) {
    if (found > kSchemaVersion) {
        throw StorageError("the database has schema version " + std::to_string(found) +
                           ", newer than this server's " + std::to_string(kSchemaVersion) +
                           "; run a newer vonaro-server against it");
    }
}

class Storage {
public:
    virtual ~Storage() = default;

    // The identity of the player of `hostId`, or nullopt when the host id is not registered.
    virtual std::optional<PlayerIdentity> identityOfHost(int64_t hostId) = 0;
    // The key hash of player `playerId` (empty when the player has none), or nullopt.
    virtual std::optional<std::string> keyHashOf(int64_t playerId) = 0;
    // Creates the player of a new host id with its key hash and claim time; returns the game
    // id, or nullopt when the host id is registered already (a registration at the same
    // moment won): nothing is changed then.
    virtual std::optional<int64_t> createPlayer(const Registration& registration, const std::string& keyHash,
                                                int64_t claimedAt) = 0;
    // Sets nickname, avatar address, coin, key hash and claim time of the host id's player,
    // only while its key hash is still `expectedKeyHash` (compare and set, so two claims at
    // once cannot both win); the game id, or nullopt when nothing was changed.
    virtual std::optional<int64_t> updatePlayer(const Registration& registration, const std::string& expectedKeyHash,
                                                const std::string& keyHash, int64_t claimedAt) = 0;
    virtual std::optional<Player> player(int64_t id, int64_t day) = 0;
    // The registered players among `hostIds`, in the order given, each once.
    virtual std::vector<Player> playersByHostIds(const std::vector<int64_t>& hostIds, int64_t day) = 0;
    // Up to `limit` registered players whose host id is not in `hostIds`, best total first.
    virtual std::vector<Player> playersNotIn(const std::vector<int64_t>& hostIds, size_t limit,
                                             int64_t day) = 0;
    // The player's best results, one per song played; nullopt when there is no such player.
    virtual std::optional<std::vector<SongBest>> bests(int64_t playerId) = 0;
    // The best `limit` players of a board (players without a game on it left out), best
    // first, equal scores in order of game id.
    virtual std::vector<RankEntry> top(Board board, int64_t day, size_t limit) = 0;
    // 1 + the number of players whose best score on the song is above `score`.
    virtual int64_t songRank(const std::string& songId, int64_t score) = 0;
    // The best `limit` players of a song by their best score on it, equal scores in order of
    // game id (the song's board on the web pages).
    virtual std::vector<RankEntry> songTop(const std::string& songId, size_t limit) = 0;
    // Keeps the best of each field for (player, song) and adds the score to the player's
    // total and today score, in one transaction. False when the player does not exist. A
    // grade with a replay replaces the kept replay of (player, song) when its score is
    // higher (or none is kept), in the same transaction.
    virtual bool saveGrade(int64_t playerId, const Grade& grade, int64_t day) = 0;
    // The kept replay of the player's best game on the song, or nullopt.
    virtual std::optional<BestReplay> bestReplay(int64_t playerId, const std::string& songId) = 0;

    // A count that every write through this object raises once it has committed (or failed),
    // when this object is the database's only writer; read before a read, a different count
    // afterwards says a write may have come since. nullopt when others may write too (a
    // database shared by several servers): then nothing built from a read may be kept.
    // Any thread.
    [[nodiscard]] virtual std::optional<uint64_t> writeGeneration() const { return std::nullopt; }
};

}  // namespace vonaro::server

#pragma once
// Storage in a PostgreSQL database, shared by any number of server processes. A pool of up
// to `connections` libpq connections (one per request thread), opened as they are first
// needed and opened again when the database dropped them. Every write is one statement, so
// it commits whole or not at all, and concurrent saves of one player and song are settled by
// the database (INSERT ... ON CONFLICT with GREATEST/LEAST under the player's row lock). A
// commit returns once the database reports it durable (its synchronous_commit setting).
// The schema is created or brought up to date at start; see docs/server.md.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Storage.h"

namespace vonaro::server {

class PostgresConnection;

class PostgresStorage : public Storage {
public:
    // Connects to `address` and prepares the schema; throws StorageError.
    PostgresStorage(const std::string& address, size_t connections);
    ~PostgresStorage() override;

    std::optional<PlayerIdentity> identityOfHost(int64_t hostId) override;
    std::optional<std::string> keyHashOf(int64_t playerId) override;
    std::optional<int64_t> createPlayer(const Registration& registration, const std::string& keyHash,
                                        int64_t claimedAt) override;
    std::optional<int64_t> updatePlayer(const Registration& registration, const std::string& expectedKeyHash,
                                        const std::string& keyHash, int64_t claimedAt) override;
    std::optional<Player> player(int64_t id, int64_t day) override;
    std::vector<Player> playersByHostIds(const std::vector<int64_t>& hostIds, int64_t day) override;
    std::vector<Player> playersNotIn(const std::vector<int64_t>& hostIds, size_t limit, int64_t day) override;
    std::optional<std::vector<SongBest>> bests(int64_t playerId) override;
    std::vector<RankEntry> top(Board board, int64_t day, size_t limit) override;
    int64_t songRank(const std::string& songId, int64_t score) override;
    std::vector<RankEntry> songTop(const std::string& songId, size_t limit) override;
    bool saveGrade(int64_t playerId, const Grade& grade, int64_t day) override;
    std::optional<BestReplay> bestReplay(int64_t playerId, const std::string& songId) override;

private:
    class Lease;

    void migrate(PostgresConnection& connection);

    std::string address_;
    size_t capacity_;
    std::vector<std::unique_ptr<PostgresConnection>> open_;
    std::vector<PostgresConnection*> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
};

}  // namespace vonaro::server

#pragma once
// Storage in one SQLite file: write-ahead log, full synchronisation (a commit is on disk
// before the call returns, so an answered save survives a killed process or a power cut).
// One writer connection, serialised by a mutex, and a pool of reader connections that run
// side by side. The schema is created or brought up to date on open; see docs/server.md.
// The server that opens it holds the file's DatabaseLock, so its writes are the only ones:
// writeGeneration counts them.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Storage.h"

namespace vonaro::server {

class SqliteConnection;

class SqliteStorage : public Storage {
public:
    // Opens or creates the database at `path` with `readers` reader connections (at least 1).
    SqliteStorage(const std::string& path, size_t readers);
    ~SqliteStorage() override;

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
    [[nodiscard]] std::optional<uint64_t> writeGeneration() const override;

private:
    class ReaderLease;
    class CountedWrite;

    // Creates the schema or brings it up to kSchemaVersion; refuses a newer one.
    void migrate();
    // Adds the players' columns of later versions that the database lacks.
    void addMissingColumns();

    std::unique_ptr<SqliteConnection> writer_;
    std::mutex writerMutex_;
    // A reader connection and whether a lease holds it. Leases take a free one without a
    // shared lock, starting from one of their thread's own, so that threads keep apart.
    struct Reader {
        std::unique_ptr<SqliteConnection> connection;
        std::atomic<bool> leased{false};
    };
    // A free reader, now leased; null when all are leased.
    Reader* tryLeaseReader();
    void returnReader(Reader& reader);

    std::vector<std::unique_ptr<Reader>> readers_;
    std::atomic<size_t> readerWaiters_{0};  // leases waiting for a reader
    std::mutex readersMutex_;  // only to wait for, and to wake, a returned reader
    std::condition_variable readerReturned_;
    std::atomic<uint64_t> writes_{0};  // raised by each write as it ends (CountedWrite)
};

}  // namespace vonaro::server

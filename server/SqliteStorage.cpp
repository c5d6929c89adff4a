#include "SqliteStorage.h"

#include <unordered_set>

#include "RequestWait.h"
#include "SqliteConnection.h"
#include "StorageSchema.h"

namespace vonaro::server {
namespace {

// The columns that readPlayer reads, with ?1 the day whose today score counts.
#define VONARO_PLAYER_COLUMNS                                                \
    "SELECT id, host_id, nickname, avatar_url, coin, total_score, "          \
    "CASE WHEN today_day = ?1 THEN today_score ELSE 0 END, games, "          \
    "(SELECT COUNT(*) FROM grades WHERE grades.player_id = players.id) FROM players "

constexpr const char* kSelectPlayerById = VONARO_PLAYER_COLUMNS "WHERE id = ?2";
constexpr const char* kSelectPlayerByHostId = VONARO_PLAYER_COLUMNS "WHERE host_id = ?2";
constexpr const char* kSelectPlayersByTotal = VONARO_PLAYER_COLUMNS "ORDER BY total_score DESC, id ASC";
#undef VONARO_PLAYER_COLUMNS

constexpr const char* kSelectIdentity = "SELECT id, key_hash, claimed_at FROM players WHERE host_id = ?1";
constexpr const char* kSelectKeyHash = "SELECT key_hash FROM players WHERE id = ?1";
constexpr const char* kInsertPlayer =
    "INSERT INTO players (host_id, nickname, avatar_url, coin, key_hash, claimed_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (host_id) DO NOTHING RETURNING id";
constexpr const char* kUpdatePlayer =
    "UPDATE players SET nickname = ?2, avatar_url = ?3, coin = ?4, key_hash = ?5, claimed_at = ?6 "
    "WHERE host_id = ?1 AND key_hash = ?7 RETURNING id";
constexpr const char* kHasColumn = "SELECT COUNT(*) FROM pragma_table_info('players') WHERE name = ?1";
// One row per song played, or one row of NULLs for a player without grades, or no row for
// no such player.
constexpr const char* kSelectBests =
    "SELECT g.song_id, g.best_score, g.best_combo, g.fewest_misses, g.medal_grade, g.medal_combo, g.medal_hit "
    "FROM players p LEFT JOIN grades g ON g.player_id = p.id WHERE p.id = ?1";
constexpr const char* kTopToday =
    "SELECT id, nickname, today_score FROM players WHERE today_day = ?1 AND games > 0 "
    "ORDER BY today_score DESC, id ASC LIMIT ?2";
constexpr const char* kTopTotal =
    "SELECT id, nickname, total_score FROM players WHERE games > 0 "
    "ORDER BY total_score DESC, id ASC LIMIT ?1";
constexpr const char* kCountAbove = "SELECT COUNT(*) FROM grades WHERE song_id = ?1 AND best_score > ?2";
constexpr const char* kSongTop =
    "SELECT players.id, players.nickname, grades.best_score FROM grades JOIN players ON players.id = grades.player_id "
    "WHERE grades.song_id = ?1 ORDER BY grades.best_score DESC, players.id ASC LIMIT ?2";
constexpr const char* kAddGame =
    "UPDATE players SET total_score = total_score + ?2, "
    "today_score = CASE WHEN today_day = ?3 THEN today_score + ?2 ELSE ?2 END, "
    "today_day = ?3, games = games + 1 WHERE id = ?1";
constexpr const char* kUpsertGrade =
    "INSERT INTO grades (player_id, song_id, best_score, best_combo, fewest_misses, medal_grade, "
    "medal_combo, medal_hit) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT (player_id, song_id) DO UPDATE SET "
    "best_score = CASE WHEN excluded.best_score > grades.best_score THEN excluded.best_score ELSE grades.best_score END, "
    "best_combo = CASE WHEN excluded.best_combo > grades.best_combo THEN excluded.best_combo ELSE grades.best_combo END, "
    "fewest_misses = CASE WHEN excluded.fewest_misses < grades.fewest_misses THEN excluded.fewest_misses ELSE grades.fewest_misses END, "
    "medal_grade = CASE WHEN excluded.medal_grade < grades.medal_grade THEN excluded.medal_grade ELSE grades.medal_grade END, "
    "medal_combo = CASE WHEN excluded.medal_combo < grades.medal_combo THEN excluded.medal_combo ELSE grades.medal_combo END, "
    "medal_hit = CASE WHEN excluded.medal_hit < grades.medal_hit THEN excluded.medal_hit ELSE grades.medal_hit END";

constexpr const char* kKeepReplay =
    "INSERT INTO best_replays (player_id, song_id, score, replay) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (player_id, song_id) DO UPDATE SET score = excluded.score, replay = excluded.replay "
    "WHERE excluded.score > best_replays.score";
constexpr const char* kSelectReplay = "SELECT score, replay FROM best_replays WHERE player_id = ?1 AND song_id = ?2";

Player readPlayer(const SqliteQuery& row) {
    Player p;
    p.id = row.integer(0);
    p.hostId = row.integer(1);
    p.nickname = row.text(2);
    p.avatarUrl = row.text(3);
    p.coin = row.integer(4);
    p.totalScore = row.integer(5);
    p.todayScore = row.integer(6);
    p.games = row.integer(7);
    p.songsPlayed = row.integer(8);
    return p;
}

// The id a writing statement's RETURNING clause gives, or nullopt when it wrote no row. The
// statement is stepped to its end, so its commit has happened (or thrown) on return.
// Binds ?1 to ?6 of the players' insert and update: the registration, key hash and claim time.
SqliteQuery& bindPlayer(SqliteQuery& statement, const Registration& registration, const std::string& keyHash,
                        int64_t claimedAt) {
    return statement.bind(1, registration.hostId)
        .bind(2, registration.nickname)
        .bind(3, registration.avatarUrl)
        .bind(4, registration.coin)
        .bind(5, keyHash)
        .bind(6, claimedAt);
}

std::optional<int64_t> returnedId(SqliteQuery& statement) {
    if (!statement.step()) return std::nullopt;
    const int64_t id = statement.integer(0);
    statement.run();
    return id;
}

void openPragmas(SqliteConnection& connection) {
    connection.execute("PRAGMA journal_mode = WAL");
    connection.execute("PRAGMA synchronous = FULL");
    connection.execute("PRAGMA foreign_keys = ON");
}

}  // namespace

// Borrows a free reader connection for the lifetime of the lease, waiting while all are
// leased.
class SqliteStorage::ReaderLease {
public:
    explicit ReaderLease(SqliteStorage& storage) : storage_(storage), reader_(storage.tryLeaseReader()) {
        if (reader_ != nullptr) return;
        std::unique_lock<std::mutex> lock(storage_.readersMutex_);
        storage_.readerWaiters_.fetch_add(1);
        storage_.readerReturned_.wait(lock, [this] { return (reader_ = storage_.tryLeaseReader()) != nullptr; });
        storage_.readerWaiters_.fetch_sub(1);
    }
    ~ReaderLease() { storage_.returnReader(*reader_); }
    ReaderLease(const ReaderLease&) = delete;
    ReaderLease& operator=(const ReaderLease&) = delete;
    SqliteConnection& operator*() const { return *reader_->connection; }

private:
    SqliteStorage& storage_;
    Reader* reader_;
};

SqliteStorage::Reader* SqliteStorage::tryLeaseReader() {
    // Each thread starts looking at a reader of its own, so threads rarely meet at one.
    static std::atomic<size_t> threadsSeen{0};
    thread_local const size_t first = threadsSeen.fetch_add(1);
    for (size_t i = 0; i < readers_.size(); ++i) {
        Reader& reader = *readers_[(first + i) % readers_.size()];
        if (!reader.leased.load() && !reader.leased.exchange(true)) return &reader;
    }
    return nullptr;
}

void SqliteStorage::returnReader(Reader& reader) {
    // Sequentially consistent with the waiter's count and look: either the waiter sees the
    // reader free, or this sees the waiter and wakes it.
    reader.leased.store(false);
    if (readerWaiters_.load() == 0) return;
    { const std::lock_guard<std::mutex> lock(readersMutex_); }
    readerReturned_.notify_one();
}

// Holds the writer connection for one write and raises the write count when the write ends,
// committed, rolled back or failed: after the commit, so that a read that saw the count
// before it cannot pass for one that came after. The request thread waits meanwhile, for the
// writer and for the sync to disk (RequestWait).
class SqliteStorage::CountedWrite {
public:
    explicit CountedWrite(SqliteStorage& storage) : storage_(storage), lock_(storage.writerMutex_) {}
    ~CountedWrite() { storage_.writes_.fetch_add(1, std::memory_order_release); }
    CountedWrite(const CountedWrite&) = delete;
    CountedWrite& operator=(const CountedWrite&) = delete;

private:
    const RequestWait wait_;  // before the lock: the wait for it is a wait too
    SqliteStorage& storage_;
    std::lock_guard<std::mutex> lock_;
};

SqliteStorage::SqliteStorage(const std::string& path, size_t readers)
    : writer_(std::make_unique<SqliteConnection>(path)) {
    openPragmas(*writer_);
    migrate();
    for (size_t i = 0; i < std::max<size_t>(readers, 1); ++i) {
        readers_.push_back(std::make_unique<Reader>());
        readers_.back()->connection = std::make_unique<SqliteConnection>(path);
        openPragmas(*readers_.back()->connection);
    }
}

SqliteStorage::~SqliteStorage() = default;

void SqliteStorage::migrate() {
    writer_->execute("BEGIN IMMEDIATE");
    try {
        writer_->execute(schema::kCreateVersionTable);
        int64_t found = 0;
        {
            auto select = writer_->query(schema::kSelectVersion);
            if (select.step()) found = select.integer(0);
        }
        requireKnownSchema(found);
        if (found < kSchemaVersion) {
            writer_->execute(schema::createTables("INTEGER PRIMARY KEY").c_str());
            addMissingColumns();
            writer_->execute(schema::setVersion().c_str());
        }
        writer_->execute("COMMIT");
    } catch (const StorageError&) {
        writer_->execute("ROLLBACK");
        throw;
    }
}

void SqliteStorage::addMissingColumns() {
    for (const std::string& definition : schema::addedPlayerColumns()) {
        bool present = false;
        {
            auto select = writer_->query(kHasColumn);
            select.bind(1, schema::columnName(definition));
            present = select.step() && select.integer(0) > 0;
        }
        if (!present) writer_->execute(("ALTER TABLE players ADD COLUMN " + definition).c_str());
    }
}

std::optional<PlayerIdentity> SqliteStorage::identityOfHost(int64_t hostId) {
    ReaderLease connection(*this);
    auto select = (*connection).query(kSelectIdentity);
    select.bind(1, hostId);
    if (!select.step()) return std::nullopt;
    return PlayerIdentity{select.integer(0), select.text(1), select.integer(2)};
}

std::optional<std::string> SqliteStorage::keyHashOf(int64_t playerId) {
    ReaderLease connection(*this);
    auto select = (*connection).query(kSelectKeyHash);
    select.bind(1, playerId);
    if (!select.step()) return std::nullopt;
    return select.text(0);
}

std::optional<int64_t> SqliteStorage::createPlayer(const Registration& registration, const std::string& keyHash,
                                                   int64_t claimedAt) {
    const CountedWrite write(*this);
    auto insert = writer_->query(kInsertPlayer);
    return returnedId(bindPlayer(insert, registration, keyHash, claimedAt));
}

std::optional<int64_t> SqliteStorage::updatePlayer(const Registration& registration, const std::string& expectedKeyHash,
                                                   const std::string& keyHash, int64_t claimedAt) {
    const CountedWrite write(*this);
    auto update = writer_->query(kUpdatePlayer);
    bindPlayer(update, registration, keyHash, claimedAt).bind(7, expectedKeyHash);
    return returnedId(update);
}

std::optional<Player> SqliteStorage::player(int64_t id, int64_t day) {
    ReaderLease connection(*this);
    auto select = (*connection).query(kSelectPlayerById);
    select.bind(1, day).bind(2, id);
    if (!select.step()) return std::nullopt;
    return readPlayer(select);
}

std::vector<Player> SqliteStorage::playersByHostIds(const std::vector<int64_t>& hostIds, int64_t day) {
    ReaderLease connection(*this);
    std::vector<Player> found;
    std::unordered_set<int64_t> seen;
    for (const int64_t hostId : hostIds) {
        if (!seen.insert(hostId).second) continue;
        auto select = (*connection).query(kSelectPlayerByHostId);
        select.bind(1, day).bind(2, hostId);
        if (select.step()) found.push_back(readPlayer(select));
    }
    return found;
}

std::vector<Player> SqliteStorage::playersNotIn(const std::vector<int64_t>& hostIds, size_t limit,
                                                int64_t day) {
    ReaderLease connection(*this);
    const std::unordered_set<int64_t> excluded(hostIds.begin(), hostIds.end());
    std::vector<Player> found;
    auto select = (*connection).query(kSelectPlayersByTotal);
    select.bind(1, day);
    while (found.size() < limit && select.step()) {
        if (excluded.count(select.integer(1)) == 0) found.push_back(readPlayer(select));
    }
    return found;
}

std::optional<std::vector<SongBest>> SqliteStorage::bests(int64_t playerId) {
    ReaderLease connection(*this);
    auto select = (*connection).query(kSelectBests);
    select.bind(1, playerId);
    if (!select.step()) return std::nullopt;
    std::vector<SongBest> found;
    if (select.isNull(0)) return found;
    do {
        SongBest best;
        best.songId = select.text(0);
        best.score = select.integer(1);
        best.combo = select.integer(2);
        best.misses = select.integer(3);
        best.medalGrade = select.integer(4);
        best.medalCombo = select.integer(5);
        best.medalHit = select.integer(6);
        found.push_back(std::move(best));
    } while (select.step());
    return found;
}

std::vector<RankEntry> SqliteStorage::top(Board board, int64_t day, size_t limit) {
    ReaderLease connection(*this);
    const auto bound = static_cast<int64_t>(limit);
    auto select = (*connection).query(board == Board::Today ? kTopToday : kTopTotal);
    if (board == Board::Today) {
        select.bind(1, day).bind(2, bound);
    } else {
        select.bind(1, bound);
    }
    std::vector<RankEntry> found;
    while (select.step()) found.push_back({select.integer(0), select.text(1), select.integer(2)});
    return found;
}

int64_t SqliteStorage::songRank(const std::string& songId, int64_t score) {
    ReaderLease connection(*this);
    auto select = (*connection).query(kCountAbove);
    select.bind(1, songId).bind(2, score);
    if (!select.step()) (*connection).fail(kCountAbove);
    return select.integer(0) + 1;
}

std::vector<RankEntry> SqliteStorage::songTop(const std::string& songId, size_t limit) {
    ReaderLease connection(*this);
    auto select = (*connection).query(kSongTop);
    select.bind(1, songId).bind(2, static_cast<int64_t>(limit));
    std::vector<RankEntry> found;
    while (select.step()) found.push_back({select.integer(0), select.text(1), select.integer(2)});
    return found;
}

bool SqliteStorage::saveGrade(int64_t playerId, const Grade& grade, int64_t day) {
    const CountedWrite write(*this);
    writer_->execute("BEGIN IMMEDIATE");
    try {
        writer_->query(kAddGame).bind(1, playerId).bind(2, grade.score).bind(3, day).run();
        if (writer_->changes() != 1) {
            writer_->execute("ROLLBACK");
            return false;
        }
        writer_->query(kUpsertGrade)
            .bind(1, playerId)
            .bind(2, grade.songId)
            .bind(3, grade.score)
            .bind(4, grade.combo)
            .bind(5, grade.misses)
            .bind(6, grade.medalGrade)
            .bind(7, grade.medalCombo)
            .bind(8, grade.medalHit)
            .run();
        if (!grade.replay.empty())
            writer_->query(kKeepReplay).bind(1, playerId).bind(2, grade.songId).bind(3, grade.score).bind(4, grade.replay).run();
        writer_->execute("COMMIT");
    } catch (const StorageError&) {
        writer_->execute("ROLLBACK");
        throw;
    }
    return true;
}

std::optional<uint64_t> SqliteStorage::writeGeneration() const {
    return writes_.load(std::memory_order_acquire);
}

std::optional<BestReplay> SqliteStorage::bestReplay(int64_t playerId, const std::string& songId) {
    ReaderLease connection(*this);
    auto select = (*connection).query(kSelectReplay);
    select.bind(1, playerId).bind(2, songId);
    if (!select.step()) return std::nullopt;
    return BestReplay{select.integer(0), select.text(1)};
}

}  // namespace vonaro::server

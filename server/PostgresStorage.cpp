#include "PostgresStorage.h"

#include <unordered_map>

#include "PostgresConnection.h"
#include "RequestWait.h"
#include "StorageSchema.h"

namespace vonaro::server {
namespace {

// Servers starting side by side on a fresh database take turns at the schema.
constexpr const char* kLockSchema = "SELECT pg_advisory_xact_lock(51617)";

// The columns that readPlayer reads, with $1 the day whose today score counts.
#define VONARO_PLAYER_COLUMNS                                                \
    "SELECT id, host_id, nickname, avatar_url, coin, total_score, "          \
    "CASE WHEN today_day = $1::bigint THEN today_score ELSE 0 END, games, "  \
    "(SELECT COUNT(*) FROM grades WHERE grades.player_id = players.id) FROM players "

constexpr const char* kSelectPlayerById = VONARO_PLAYER_COLUMNS "WHERE id = $2::bigint";
constexpr const char* kSelectPlayersByHostIds = VONARO_PLAYER_COLUMNS "WHERE host_id = ANY($2::bigint[])";
constexpr const char* kSelectPlayersNotIn = VONARO_PLAYER_COLUMNS
    "WHERE NOT (host_id = ANY($2::bigint[])) ORDER BY total_score DESC, id ASC LIMIT $3::bigint";
#undef VONARO_PLAYER_COLUMNS

constexpr const char* kSelectIdentity =
    "SELECT id, key_hash, claimed_at FROM players WHERE host_id = $1::bigint";
constexpr const char* kSelectKeyHash = "SELECT key_hash FROM players WHERE id = $1::bigint";
constexpr const char* kInsertPlayer =
    "INSERT INTO players (host_id, nickname, avatar_url, coin, key_hash, claimed_at) "
    "VALUES ($1::bigint, $2::text, $3::text, $4::bigint, $5::text, $6::bigint) "
    "ON CONFLICT (host_id) DO NOTHING RETURNING id";
constexpr const char* kUpdatePlayer =
    "UPDATE players SET nickname = $2::text, avatar_url = $3::text, coin = $4::bigint, key_hash = $5::text, "
    "claimed_at = $6::bigint WHERE host_id = $1::bigint AND key_hash = $7::text RETURNING id";
// One row per song played, or one row of NULLs for a player without grades, or no row for
// no such player.
constexpr const char* kSelectBests =
    "SELECT g.song_id, g.best_score, g.best_combo, g.fewest_misses, g.medal_grade, g.medal_combo, g.medal_hit "
    "FROM players p LEFT JOIN grades g ON g.player_id = p.id WHERE p.id = $1::bigint";
constexpr const char* kTopToday =
    "SELECT id, nickname, today_score FROM players WHERE today_day = $1::bigint AND games > 0 "
    "ORDER BY today_score DESC, id ASC LIMIT $2::bigint";
constexpr const char* kTopTotal =
    "SELECT id, nickname, total_score FROM players WHERE games > 0 "
    "ORDER BY total_score DESC, id ASC LIMIT $1::bigint";
constexpr const char* kCountAbove =
    "SELECT COUNT(*) FROM grades WHERE song_id = $1::text AND best_score > $2::bigint";
constexpr const char* kSongTop =
    "SELECT players.id, players.nickname, grades.best_score FROM grades JOIN players ON players.id = grades.player_id "
    "WHERE grades.song_id = $1::text ORDER BY grades.best_score DESC, players.id ASC LIMIT $2::bigint";
// The game counts for the player (whose row stays locked to the end of the statement) and the
// song's best row is created or improved, in one statement. No row is written when there is
// no such player.
// A grade save is one statement: the player's totals, the best values and, with a replay
// ($10), the kept replay when the score beats the kept one's.
#define VONARO_ADD_GAME                                                                                 \
    "WITH played AS (UPDATE players SET total_score = total_score + $3::bigint, "                     \
    "today_score = CASE WHEN today_day = $4::bigint THEN today_score + $3::bigint ELSE $3::bigint END, " \
    "today_day = $4::bigint, games = games + 1 WHERE id = $1::bigint RETURNING id) "
#define VONARO_KEEP_BEST                                                                                \
    "INSERT INTO grades (player_id, song_id, best_score, best_combo, fewest_misses, medal_grade, "      \
    "medal_combo, medal_hit) SELECT id, $2::text, $3::bigint, $5::bigint, $6::bigint, $7::integer, "   \
    "$8::integer, $9::integer FROM played "                                                            \
    "ON CONFLICT (player_id, song_id) DO UPDATE SET "                                                  \
    "best_score = GREATEST(grades.best_score, excluded.best_score), "                                  \
    "best_combo = GREATEST(grades.best_combo, excluded.best_combo), "                                  \
    "fewest_misses = LEAST(grades.fewest_misses, excluded.fewest_misses), "                            \
    "medal_grade = LEAST(grades.medal_grade, excluded.medal_grade), "                                  \
    "medal_combo = LEAST(grades.medal_combo, excluded.medal_combo), "                                  \
    "medal_hit = LEAST(grades.medal_hit, excluded.medal_hit)"
constexpr const char* kSaveGrade = VONARO_ADD_GAME VONARO_KEEP_BEST;
constexpr const char* kSaveGradeWithReplay =
    VONARO_ADD_GAME
    ", kept AS (INSERT INTO best_replays (player_id, song_id, score, replay) "
    "SELECT id, $2::text, $3::bigint, $10::text FROM played "
    "ON CONFLICT (player_id, song_id) DO UPDATE SET score = excluded.score, replay = excluded.replay "
    "WHERE excluded.score > best_replays.score) " VONARO_KEEP_BEST;
#undef VONARO_ADD_GAME
#undef VONARO_KEEP_BEST
constexpr const char* kSelectReplay =
    "SELECT score, replay FROM best_replays WHERE player_id = $1::bigint AND song_id = $2::text";

Player readPlayer(const PostgresRows& rows, int row) {
    Player p;
    p.id = rows.integer(row, 0);
    p.hostId = rows.integer(row, 1);
    p.nickname = rows.text(row, 2);
    p.avatarUrl = rows.text(row, 3);
    p.coin = rows.integer(row, 4);
    p.totalScore = rows.integer(row, 5);
    p.todayScore = rows.integer(row, 6);
    p.games = rows.integer(row, 7);
    p.songsPlayed = rows.integer(row, 8);
    return p;
}

// $1 to $6 of the players' insert and update: the registration, key hash and claim time.
std::vector<std::string> playerValues(const Registration& registration, const std::string& keyHash, int64_t claimedAt) {
    return {std::to_string(registration.hostId), registration.nickname, registration.avatarUrl,
            std::to_string(registration.coin), keyHash, std::to_string(claimedAt)};
}

// The id a players' insert or update returned, or nullopt when it wrote no row.
std::optional<int64_t> returnedId(const PostgresRows& rows) {
    if (rows.count() == 0) return std::nullopt;
    return rows.integer(0, 0);
}

// A PostgreSQL array literal of whole numbers: {1,2,3}.
std::string arrayOf(const std::vector<int64_t>& values) {
    std::string text = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(values[i]);
    }
    return text + "}";
}

}  // namespace

// Borrows an idle connection, or opens a new one while the pool has room, for the lifetime
// of the lease; a connection the database dropped is opened again first. The request thread
// waits meanwhile, on the pool and on the database (RequestWait).
class PostgresStorage::Lease {
public:
    explicit Lease(PostgresStorage& storage) : storage_(storage) {
        connection_ = take();
        try {
            connection_->ensureOpen();
        } catch (...) {
            giveBack();
            throw;
        }
    }
    ~Lease() { giveBack(); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PostgresConnection& operator*() const { return *connection_; }
    PostgresConnection* operator->() const { return connection_; }

private:
    const RequestWait wait_;  // before the connection is taken: the wait for one is a wait too
    PostgresConnection* take() {
        std::unique_lock<std::mutex> lock(storage_.mutex_);
        storage_.returned_.wait(lock, [this] {
            return !storage_.idle_.empty() || storage_.open_.size() < storage_.capacity_;
        });
        if (!storage_.idle_.empty()) {
            PostgresConnection* idle = storage_.idle_.back();
            storage_.idle_.pop_back();
            return idle;
        }
        // Connecting happens on first use (ensureOpen), outside the lock.
        storage_.open_.push_back(std::make_unique<PostgresConnection>(storage_.address_));
        return storage_.open_.back().get();
    }
    void giveBack() {
        {
            std::lock_guard<std::mutex> lock(storage_.mutex_);
            storage_.idle_.push_back(connection_);
        }
        storage_.returned_.notify_one();
    }

    PostgresStorage& storage_;
    PostgresConnection* connection_ = nullptr;
};

PostgresStorage::PostgresStorage(const std::string& address, size_t connections)
    : address_(address), capacity_(std::max<size_t>(connections, 1)) {
    Lease connection(*this);
    migrate(*connection);
}

PostgresStorage::~PostgresStorage() = default;

void PostgresStorage::migrate(PostgresConnection& connection) {
    connection.execute("BEGIN");
    try {
        connection.execute(kLockSchema);
        connection.execute(schema::kCreateVersionTable);
        const int64_t found = connection.run(schema::kSelectVersion, {}).integer(0, 0);
        requireKnownSchema(found);
        if (found < kSchemaVersion) {
            connection.execute(schema::createTables("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY").c_str());
            for (const std::string& column : schema::addedPlayerColumns()) {
                connection.execute(("ALTER TABLE players ADD COLUMN IF NOT EXISTS " + column).c_str());
            }
            connection.execute(schema::setVersion().c_str());
        }
        connection.execute("COMMIT");
    } catch (const StorageError&) {
        connection.execute("ROLLBACK");
        throw;
    }
}

std::optional<PlayerIdentity> PostgresStorage::identityOfHost(int64_t hostId) {
    Lease connection(*this);
    const PostgresRows rows = connection->run(kSelectIdentity, {std::to_string(hostId)});
    if (rows.count() == 0) return std::nullopt;
    return PlayerIdentity{rows.integer(0, 0), rows.text(0, 1), rows.integer(0, 2)};
}

std::optional<std::string> PostgresStorage::keyHashOf(int64_t playerId) {
    Lease connection(*this);
    const PostgresRows rows = connection->run(kSelectKeyHash, {std::to_string(playerId)});
    if (rows.count() == 0) return std::nullopt;
    return rows.text(0, 0);
}

std::optional<int64_t> PostgresStorage::createPlayer(const Registration& registration, const std::string& keyHash,
                                                     int64_t claimedAt) {
    Lease connection(*this);
    return returnedId(connection->run(kInsertPlayer, playerValues(registration, keyHash, claimedAt)));
}

std::optional<int64_t> PostgresStorage::updatePlayer(const Registration& registration,
                                                     const std::string& expectedKeyHash, const std::string& keyHash,
                                                     int64_t claimedAt) {
    Lease connection(*this);
    std::vector<std::string> values = playerValues(registration, keyHash, claimedAt);
    values.push_back(expectedKeyHash);
    return returnedId(connection->run(kUpdatePlayer, values));
}

std::optional<Player> PostgresStorage::player(int64_t id, int64_t day) {
    Lease connection(*this);
    const PostgresRows rows = connection->run(kSelectPlayerById, {std::to_string(day), std::to_string(id)});
    if (rows.count() == 0) return std::nullopt;
    return readPlayer(rows, 0);
}

std::vector<Player> PostgresStorage::playersByHostIds(const std::vector<int64_t>& hostIds, int64_t day) {
    Lease connection(*this);
    const PostgresRows rows = connection->run(kSelectPlayersByHostIds, {std::to_string(day), arrayOf(hostIds)});
    std::unordered_map<int64_t, Player> byHostId;
    for (int row = 0; row < rows.count(); ++row) {
        Player p = readPlayer(rows, row);
        byHostId.emplace(p.hostId, std::move(p));
    }
    std::vector<Player> found;
    for (const int64_t hostId : hostIds) {
        const auto it = byHostId.find(hostId);
        if (it == byHostId.end()) continue;
        found.push_back(std::move(it->second));
        byHostId.erase(it);
    }
    return found;
}

std::vector<Player> PostgresStorage::playersNotIn(const std::vector<int64_t>& hostIds, size_t limit,
                                                  int64_t day) {
    Lease connection(*this);
    const PostgresRows rows =
        connection->run(kSelectPlayersNotIn, {std::to_string(day), arrayOf(hostIds), std::to_string(limit)});
    std::vector<Player> found;
    for (int row = 0; row < rows.count(); ++row) found.push_back(readPlayer(rows, row));
    return found;
}

std::optional<std::vector<SongBest>> PostgresStorage::bests(int64_t playerId) {
    Lease connection(*this);
    const PostgresRows rows = connection->run(kSelectBests, {std::to_string(playerId)});
    if (rows.count() == 0) return std::nullopt;
    std::vector<SongBest> found;
    if (rows.isNull(0, 0)) return found;
    for (int row = 0; row < rows.count(); ++row) {
        SongBest best;
        best.songId = rows.text(row, 0);
        best.score = rows.integer(row, 1);
        best.combo = rows.integer(row, 2);
        best.misses = rows.integer(row, 3);
        best.medalGrade = rows.integer(row, 4);
        best.medalCombo = rows.integer(row, 5);
        best.medalHit = rows.integer(row, 6);
        found.push_back(std::move(best));
    }
    return found;
}

namespace {

std::vector<RankEntry> rankEntries(const PostgresRows& rows) {
    std::vector<RankEntry> found;
    for (int row = 0; row < rows.count(); ++row) {
        found.push_back({rows.integer(row, 0), rows.text(row, 1), rows.integer(row, 2)});
    }
    return found;
}

}  // namespace

std::vector<RankEntry> PostgresStorage::top(Board board, int64_t day, size_t limit) {
    Lease connection(*this);
    return rankEntries(board == Board::Today ? connection->run(kTopToday, {std::to_string(day), std::to_string(limit)})
                                             : connection->run(kTopTotal, {std::to_string(limit)}));
}

std::vector<RankEntry> PostgresStorage::songTop(const std::string& songId, size_t limit) {
    Lease connection(*this);
    return rankEntries(connection->run(kSongTop, {songId, std::to_string(limit)}));
}

int64_t PostgresStorage::songRank(const std::string& songId, int64_t score) {
    Lease connection(*this);
    return 1 + connection->run(kCountAbove, {songId, std::to_string(score)}).integer(0, 0);
}

bool PostgresStorage::saveGrade(int64_t playerId, const Grade& grade, int64_t day) {
    Lease connection(*this);
    std::vector<std::string> values{std::to_string(playerId),       grade.songId,
                                    std::to_string(grade.score),    std::to_string(day),
                                    std::to_string(grade.combo),    std::to_string(grade.misses),
                                    std::to_string(grade.medalGrade), std::to_string(grade.medalCombo),
                                    std::to_string(grade.medalHit)};
    if (!grade.replay.empty()) values.push_back(grade.replay);
    const PostgresRows rows = connection->run(grade.replay.empty() ? kSaveGrade : kSaveGradeWithReplay, values);
    return rows.changed() == 1;
}

std::optional<BestReplay> PostgresStorage::bestReplay(int64_t playerId, const std::string& songId) {
    Lease connection(*this);
    const PostgresRows rows = connection->run(kSelectReplay, {std::to_string(playerId), songId});
    if (rows.count() == 0) return std::nullopt;
    return BestReplay{rows.integer(0, 0), rows.text(0, 1)};
}

}  // namespace vonaro::server

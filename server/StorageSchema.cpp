#include "StorageSchema.h"

#include "Storage.h"

namespace vonaro::server::schema {

std::string createTables(const std::string& playerIdColumn) {
    return "CREATE TABLE IF NOT EXISTS players (\n"
           "    id " + playerIdColumn + "," + R"sql(
    host_id BIGINT NOT NULL UNIQUE,
    nickname TEXT NOT NULL,
    avatar_url TEXT NOT NULL,
    coin BIGINT NOT NULL,
    total_score BIGINT NOT NULL DEFAULT 0,
    today_score BIGINT NOT NULL DEFAULT 0,
    today_day BIGINT NOT NULL DEFAULT 0,
    games BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS grades (
    player_id BIGINT NOT NULL REFERENCES players(id),
    song_id TEXT NOT NULL,
    best_score BIGINT NOT NULL,
    best_combo BIGINT NOT NULL,
    fewest_misses BIGINT NOT NULL,
    medal_grade INTEGER NOT NULL,
    medal_combo INTEGER NOT NULL,
    medal_hit INTEGER NOT NULL,
    PRIMARY KEY (player_id, song_id)
);
CREATE TABLE IF NOT EXISTS best_replays (
    player_id BIGINT NOT NULL REFERENCES players(id),
    song_id TEXT NOT NULL,
    score BIGINT NOT NULL,
    replay TEXT NOT NULL,
    PRIMARY KEY (player_id, song_id)
);
CREATE INDEX IF NOT EXISTS grades_by_song ON grades (song_id, best_score);
CREATE INDEX IF NOT EXISTS players_by_total ON players (total_score);
CREATE INDEX IF NOT EXISTS players_by_today ON players (today_day, today_score);
)sql";
}

const std::vector<std::string>& addedPlayerColumns() {
    static const std::vector<std::string> kColumns = {"key_hash TEXT NOT NULL DEFAULT ''",
                                                      "claimed_at BIGINT NOT NULL DEFAULT 0"};
    return kColumns;
}

std::string columnName(const std::string& definition) {
    return definition.substr(0, definition.find(' '));
}

std::string setVersion() {
    return "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" + std::to_string(kSchemaVersion) + ")";
}

}  // namespace vonaro::server::schema

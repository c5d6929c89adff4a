#pragma once
// The tables both storage backends keep (docs/server.md) and the statements that keep their
// version in the schema_version table. The SQL is what SQLite and PostgreSQL both
// understand; only the players' id column is each database's own, since each numbers new
// rows its own way.

#include <string>
#include <vector>

namespace vonaro::server::schema {

// Creates every table and index that is missing, for a players id column defined as given
// (for example "INTEGER PRIMARY KEY").
std::string createTables(const std::string& playerIdColumn);

// The players' columns added after the first version, each a column definition for
// "ALTER TABLE players ADD COLUMN"; a backend adds those its database lacks, so older rows
// get the defaults (no key, never claimed).
const std::vector<std::string>& addedPlayerColumns();
// The name of an added column's definition.
std::string columnName(const std::string& definition);

constexpr const char* kCreateVersionTable = "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)";
constexpr const char* kSelectVersion = "SELECT COALESCE(MAX(version), 0) FROM schema_version";
// Records kSchemaVersion as the database's version.
std::string setVersion();

}  // namespace vonaro::server::schema

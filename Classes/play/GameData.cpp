#include "play/GameData.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/platform/FileUtils.h"

namespace {

// Fields of section record `record` the play screen reads: kind 2 also reads the group size.
int sectionFieldsNeeded(const std::vector<float>& record) {
    const bool groups = record.size() > 4 && GameData::truncate(record[4]) == GameData::kKindGroups;
    return groups ? GameData::kGroupSectionFields : GameData::kSectionFields;
}

bool allFinite(const std::vector<float>& record, size_t count) {
    for (size_t i = 0; i < count && i < record.size(); ++i)
        if (!std::isfinite(record[i])) return false;
    return true;
}

// Note times a section generates before any limit, as Timeline::build counts them.
double sectionBeats(const std::vector<float>& record) {
    const float beats = record[3];
    if (GameData::truncate(record[4]) == GameData::kKindGroups) return static_cast<double>(beats / record[5]);
    return static_cast<double>(beats);
}

// The note times section `record` adds to the song: only note sections have any.
double sectionNoteTimes(const std::vector<float>& record) {
    const int kind = GameData::truncate(record[4]);
    if (kind != GameData::kKindSingles && kind != GameData::kKindGroups) return 0;
    return std::max(0.0, std::ceil(sectionBeats(record)));
}

// strtod's result as a float; past the float range it is an infinity (the conversion
// itself would be undefined there).
float toFloat(double value) {
    if (value > static_cast<double>(FLT_MAX)) return INFINITY;
    if (value < -static_cast<double>(FLT_MAX)) return -INFINITY;
    return static_cast<float>(value);
}

// Sections the play screen reads: while i < count (compared as a float), and the first one
// always. Clamped to [1, limit] before it becomes an integer.
size_t sectionsRead(float count, size_t limit) {
    const double clamped = std::clamp(std::ceil(static_cast<double>(count)), 1.0, static_cast<double>(limit));
    return std::isnan(clamped) ? 1 : static_cast<size_t>(clamped);
}

std::string sectionName(size_t record) { return "section record " + std::to_string(record); }

}  // namespace

bool GameData::readFile(const std::string& path, GameDataTable& table, std::string& reason) {
    const engine::FileUtils& files = engine::FileUtils::instance();
    const std::string quoted = "game data file \"" + path + "\"";
    const long long size = files.getFileSize(path);
    if (size > kMaxFileBytes) {
        reason = quoted + " has " + std::to_string(size) + " bytes, more than the limit of " +
                 std::to_string(kMaxFileBytes);
        return false;
    }
    auto bytes = size < 0 ? std::nullopt : files.getFileData(path);
    if (!bytes) {
        reason = quoted + " cannot be read";
        return false;
    }
    // A file that grew after its size was asked is refused all the same.
    if (bytes->size() > static_cast<size_t>(kMaxFileBytes)) {
        reason = quoted + " has more than the limit of " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    GameDataTable parsed = parse(std::string(bytes->begin(), bytes->end()));
    std::string why;
    if (!validate(parsed, why)) {
        reason = quoted + " is malformed: " + why;
        return false;
    }
    table = std::move(parsed);
    return true;
}

GameDataTable GameData::parse(const std::string& text) {
    GameDataTable table(1);
    const char* field = text.c_str();
    const char* const end = field + text.size();
    for (;;) {
        // strtod never reads a separator, so it stops inside the field.
        table.back().push_back(toFloat(std::strtod(field, nullptr)));
        const char* next = field;
        while (next < end && *next != '#' && *next != '|') ++next;
        if (next == end) break;
        if (*next == '#') table.emplace_back();
        field = next + 1;
    }
    return table;
}

bool GameData::validate(const GameDataTable& table, std::string& reason) {
    if (table.size() < static_cast<size_t>(kFixedRecords)) {
        reason = "only " + std::to_string(table.size()) + " records, the fixed part needs 5";
        return false;
    }
    for (int r = 0; r < kFixedRecords; ++r) {
        const size_t need = static_cast<size_t>(kFixedFieldCounts[r]);
        const auto& record = table[static_cast<size_t>(r)];
        if (record.size() < need) {
            reason = "record " + std::to_string(r) + " has " + std::to_string(record.size()) + " fields, needs " +
                     std::to_string(need);
            return false;
        }
        if (!allFinite(record, need)) {
            reason = "record " + std::to_string(r) + " holds a number that is not finite";
            return false;
        }
    }
    if (!(table[0][0] > 0)) {
        reason = "maximum health must be above 0";
        return false;
    }
    // At no health every report is ignored, so the song's end would wait for them forever.
    if (!(table[0][1] > 0)) {
        reason = "start health must be above 0";
        return false;
    }
    const float count = table[4][5];
    const size_t available = table.size() - kFirstSection;
    const size_t sections = sectionsRead(count, available + 1);
    if (sections > available) {
        reason = "section count " + std::to_string(truncate(count)) + " but only " + std::to_string(available) +
                 " section records";
        return false;
    }
    double noteTimes = 0;
    for (size_t i = 0; i < sections; ++i) {
        const size_t index = kFirstSection + i;
        const auto& record = table[index];
        const size_t need = static_cast<size_t>(sectionFieldsNeeded(record));
        if (record.size() < need) {
            reason = sectionName(index) + " has " + std::to_string(record.size()) + " fields, needs " +
                     std::to_string(need);
            return false;
        }
        if (!allFinite(record, need)) {
            reason = sectionName(index) + " holds a number that is not finite";
            return false;
        }
        if (need == static_cast<size_t>(kGroupSectionFields) && !(record[5] > 0)) {
            reason = sectionName(index) + " is a group section with group size " + std::to_string(record[5]);
            return false;
        }
        if (sectionBeats(record) > kMaxSectionBeats) {
            reason = sectionName(index) + " asks for more than " + std::to_string(kMaxSectionBeats) + " note times";
            return false;
        }
        noteTimes += sectionNoteTimes(record);
        if (noteTimes > kMaxNoteTimes) {
            reason = "the sections up to " + sectionName(index) + " ask for more than the limit of " +
                     std::to_string(kMaxNoteTimes) + " note times";
            return false;
        }
    }
    return true;
}

int GameData::truncate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

float GameData::at(const GameDataTable& table, int record, int field) {
    if (record < 0 || field < 0 || static_cast<size_t>(record) >= table.size()) return 0;
    const auto& row = table[static_cast<size_t>(record)];
    return static_cast<size_t>(field) < row.size() ? row[static_cast<size_t>(field)] : 0;
}

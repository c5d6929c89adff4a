#include "play/GameData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "net/MyHttpUtils.h"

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
    if (GameData::truncate(record[4]) == GameData::kKindGroups) return beats / record[5];
    return beats;
}

}  // namespace

GameDataTable GameData::parse(const std::string& text) {
    GameDataTable table;
    for (const std::string& recordText : MyHttpUtils::split(text, "#")) {
        std::vector<float> record;
        for (const std::string& field : MyHttpUtils::split(recordText, "|"))
            record.push_back(static_cast<float>(std::strtod(field.c_str(), nullptr)));
        table.push_back(std::move(record));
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
        if (table[r].size() < need) {
            reason = "record " + std::to_string(r) + " has " + std::to_string(table[r].size()) +
                     " fields, needs " + std::to_string(need);
            return false;
        }
        if (!allFinite(table[r], need)) {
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
    // Sections are read while i < count (compared as a float) and the first one always.
    const float count = table[4][5];
    const long sections = std::max(1L, static_cast<long>(std::ceil(std::min(count, 1e9f))));
    if (table.size() < static_cast<size_t>(kFirstSection + sections)) {
        reason = "section count " + std::to_string(truncate(count)) + " but only " +
                 std::to_string(table.size() - kFirstSection) + " section records";
        return false;
    }
    for (long i = 0; i < sections; ++i) {
        const auto& record = table[static_cast<size_t>(kFirstSection + i)];
        const std::string name = "section record " + std::to_string(kFirstSection + i);
        const size_t need = static_cast<size_t>(sectionFieldsNeeded(record));
        if (record.size() < need) {
            reason = name + " has " + std::to_string(record.size()) + " fields, needs " + std::to_string(need);
            return false;
        }
        if (!allFinite(record, need)) {
            reason = name + " holds a number that is not finite";
            return false;
        }
        if (need == static_cast<size_t>(kGroupSectionFields) && !(record[5] > 0)) {
            reason = name + " is a group section with group size " + std::to_string(record[5]);
            return false;
        }
        if (sectionBeats(record) > kMaxSectionBeats) {
            reason = name + " asks for more than " + std::to_string(kMaxSectionBeats) + " note times";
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

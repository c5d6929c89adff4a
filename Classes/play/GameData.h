#pragma once
// A song's game data file: records separated by "#", fields by "|", every field a decimal
// number. Records 0 to 4 hold the fixed values (health, medal thresholds, score rules,
// section count); the section records follow from record 5. Stateless helpers: parsing the
// text into a number table and checking that the table holds what the play screen reads.

#include <string>
#include <vector>

using GameDataTable = std::vector<std::vector<float>>;

class GameData {
public:
    static constexpr int kFixedRecords = 5;
    static constexpr int kFirstSection = 5;
    // Fields the play screen reads from records 0 to 4.
    static constexpr int kFixedFieldCounts[kFixedRecords] = {5, 3, 3, 3, 6};
    // Fields 0 to 4 of every section record; kind 2 also reads field 5 (group size).
    static constexpr int kSectionFields = 5;
    static constexpr int kGroupSectionFields = 6;
    // Note times one section may ask for; more is refused as malformed.
    static constexpr int kMaxSectionBeats = 10000;
    // Note times all sections together may ask for (a long song needs a few thousand).
    static constexpr int kMaxNoteTimes = 20000;
    // Largest file read: real ones are a few hundred bytes. A larger one is refused unread.
    static constexpr long long kMaxFileBytes = 64 * 1024;

    // Section kinds (field 4 of a section record).
    static constexpr int kKindSingles = 1;
    static constexpr int kKindGroups = 2;
    static constexpr int kKindSpinner = 3;

    // Reads the file at `path` (a path or a resource name), parses and validates it. False
    // with a one-line reason naming the file when it cannot be read, is larger than
    // kMaxFileBytes or does not validate.
    static bool readFile(const std::string& path, GameDataTable& table, std::string& reason);

    // Splits at "#" and "|" and converts every field with strtod (leading blanks and line
    // breaks skipped, longest valid prefix, 0 when nothing is valid), rounded to float (a
    // number past the float range reads as infinity).
    static GameDataTable parse(const std::string& text);

    // True when every record and field the play screen reads exists and every number is
    // finite; otherwise false with a one-line reason in `reason`.
    static bool validate(const GameDataTable& table, std::string& reason);

    // The number truncated toward zero, clamped to the int range (NaN reads 0).
    static int truncate(float value);
    // Field `field` of record `record`, or 0 when absent.
    static float at(const GameDataTable& table, int record, int field);
};

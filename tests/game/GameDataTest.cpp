// Game data files: the split rule, number conversion and the checks that refuse a file the
// play screen could not read without running past its tables.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>

#include "net/MyHttpUtils.h"
#include "play/GameData.h"
#include "play/GameRules.h"
#include "support/TempFolder.h"

namespace {

using Fields = std::vector<std::string>;

TEST(MyHttpUtilsSplit, KeepsEmptyFieldsAndTrailingSeparator) {
    const struct { const char* text; Fields fields; } cases[] = {
        {"a#", {"a", ""}},
        {"", {""}},
        {"abc", {"abc"}},
        {"a##b", {"a", "", "b"}},
        {"#", {"", ""}},
        {"1|2|3", {"1|2|3"}},  // only the given separator cuts
    };
    for (const auto& c : cases) EXPECT_EQ(MyHttpUtils::split(c.text, "#"), c.fields) << '"' << c.text << '"';
}

TEST(MyHttpUtilsSplit, LongerSeparatorsKeepEveryByte) {
    const struct { const char* text; const char* separator; Fields fields; } cases[] = {
        {"a#", "##", {"a#"}},
        {"a##", "##", {"a", ""}},
        {"a###b", "##", {"a", "#b"}},
        {"x<>y<", "<>", {"x", "y<"}},
        {"abc", "abcd", {"abc"}},
        {"k=v", "", {"k=v"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyHttpUtils::split(c.text, c.separator), c.fields) << '"' << c.text << "\" by \"" << c.separator << '"';
}

TEST(GameDataParse, ConvertsFieldsLikeStrtod) {
    const GameDataTable table = GameData::parse("1.5|2|abc# 3|\n3|\r\n-4.25x||");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], (std::vector<float>{1.5f, 2.f, 0.f}));
    EXPECT_EQ(table[1], (std::vector<float>{3.f, 3.f, -4.25f, 0.f, 0.f}));
}

TEST(GameDataParse, EmptyRecordsHoldASingleZero) {
    const GameDataTable table = GameData::parse("1|2##3#");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1], std::vector<float>{0.f});
    EXPECT_EQ(table[3], std::vector<float>{0.f});  // the record after the last "#"
}

// A small well-formed file: two note sections and a spinner.
const char* kGoodFile =
    "100|50|2|5|10#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#2|100|10|8|30|3#"
    "\n1|6|4|4|1|0#\n6|12|4|6|2|3#\n13|20|5|0|3|0";

TEST(GameDataValidate, AcceptsAWellFormedFile) {
    std::string reason;
    EXPECT_TRUE(GameData::validate(GameData::parse(kGoodFile), reason)) << reason;
}

TEST(GameDataValidate, RefusesWhatCannotBeRead) {
    const struct { const char* what; std::string text; const char* reasonPart; } cases[] = {
        {"empty file", "", "records"},
        {"four fixed records", "100|50|2|5|10#1|1|1#1|1|1#1|1|1", "records"},
        {"short record 0", "100|50|2|5#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|4|1", "record 0"},
        {"short record 2", "100|50|2|5|10#1|1|1#1|1#1|1|1#2|100|10|8|30|1#1|2|3|4|1", "record 2"},
        {"short record 4", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30#1|2|3|4|1", "record 4"},
        {"fewer sections than counted", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|3#1|2|3|4|1#3|4|1|1|1",
         "section count"},
        {"fractional count reads one more", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1.5#1|2|3|4|1",
         "section count"},
        {"zero sections and no record 5", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|0", "section count"},
        {"cut off inside a section", std::string(kGoodFile).substr(0, std::string(kGoodFile).size() - 6),
         "section record 7"},
        {"group section without group size", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|4|2",
         "section record 5"},
        {"group size 0", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|4|2|0", "group size"},
        {"not a finite number", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|inf|1", "not finite"},
        {"nan in a fixed value", "100|nan|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|4|1", "not finite"},
        {"endless section", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|1e7|1", "note times"},
        {"no health capacity", "0|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|4|1", "maximum health"},
        {"no start health", "100|0|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|4|1", "start health"},
        {"start health unreadable", "100||2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|4|1", "start health"},
        {"count far below zero", "1|8|||#||#||#||#|||||-1e38", "section count"},
        {"count far above any file", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1e38#1|2|3|4|1", "section count"},
        {"number past the float range", "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|1#1|2|3|1e300|1", "not finite"},
        {"sections together past the note limit",
         "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|3#0|1|1|9000|1|0#1|2|1|9000|2|1#2|3|1|2001|1|0",
         "section record 7 ask for more than the limit of 20000 note times"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(GameData::validate(GameData::parse(c.text), reason)) << c.what;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(GameDataValidate, TheNoteLimitCountsOnlyNoteSectionsAndRoundsGroupsUp) {
    const std::string fixed = "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|3";
    std::string reason;
    // 9000 + ceil(10001 / 10) + 9999 spinner beats: 10001 note times.
    EXPECT_TRUE(GameData::validate(GameData::parse(fixed + "#0|1|1|9000|1|0#1|2|1|10001|2|10#2|3|1|9999|3|0"), reason))
        << reason;
    // 9000 + 9000 + ceil(2000.5): one past the limit.
    EXPECT_FALSE(GameData::validate(GameData::parse(fixed + "#0|1|1|9000|1|0#1|2|1|9000|1|0#2|3|1|2000.5|1|0"), reason));
    EXPECT_NE(reason.find("20000 note times"), std::string::npos) << reason;
}

TEST(GameDataValidate, ExtraFieldsAndRecordsAreIgnored) {
    std::string reason;
    EXPECT_TRUE(GameData::validate(
        GameData::parse("100|50|2|5|10|9#1|1|1|1|1#1|1|1#1|1|1#2|100|10|8|30|1|7#1|2|3|4|1#junk#"), reason))
        << reason;
    // A section of notes needs no group size field; zero sections still play record 5.
    EXPECT_TRUE(GameData::validate(GameData::parse("100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|0#1|2|3|4|0"),
                                   reason))
        << reason;
}

TEST(GameDataReadFile, RefusesAFileItCannotOrMustNotReadNamingIt) {
    TempFolder temp;
    const std::string good = temp / "good.dat";
    const std::string large = temp / "large.dat";
    std::ofstream(good, std::ios::binary) << kGoodFile;
    std::ofstream(large, std::ios::binary) << kGoodFile << std::string(GameData::kMaxFileBytes, '\n');
    GameDataTable table;
    std::string reason;
    EXPECT_TRUE(GameData::readFile(good, table, reason)) << reason;
    EXPECT_EQ(table.size(), 8u);
    const struct { std::string path; std::string reason; } cases[] = {
        {large, "game data file \"" + large + "\" has " + std::to_string(std::string(kGoodFile).size() + 65536) +
                    " bytes, more than the limit of 65536"},
        {temp / "missing.dat", "game data file \"" + temp / "missing.dat" + "\" cannot be read"},
        {temp.path(), "game data file \"" + temp.path() + "\" cannot be read"},
    };
    for (const auto& c : cases) {
        GameDataTable refused;
        EXPECT_FALSE(GameData::readFile(c.path, refused, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_TRUE(refused.empty());
    }
}

TEST(GameDataTruncate, TowardZeroAndClamped) {
    EXPECT_EQ(GameData::truncate(2.9f), 2);
    EXPECT_EQ(GameData::truncate(-2.9f), -2);
    EXPECT_EQ(GameData::truncate(1e20f), INT_MAX);
    EXPECT_EQ(GameData::truncate(-1e20f), INT_MIN);
    EXPECT_EQ(GameData::truncate(std::nanf("")), 0);
}

TEST(GameDataAt, AbsentFieldsReadZero) {
    const GameDataTable table = GameData::parse("1|2#3");
    EXPECT_EQ(GameData::at(table, 0, 1), 2.f);
    EXPECT_EQ(GameData::at(table, 1, 1), 0.f);
    EXPECT_EQ(GameData::at(table, 5, 0), 0.f);
    EXPECT_EQ(GameData::at(table, -1, 0), 0.f);
}

TEST(GameRules, TheFixedRecordsReadByName) {
    const GameDataTable table = GameData::parse(
        "120|80|5|7|9#0.9|0.8|0.7#0.6|0.5|0.4#0.3|0.2|0.1#2.5|100.9|10.5|5|60|3.9#0|10|4|4|1|0#10|20|5.7|6.2|2|3.9");
    const GameRules r = GameRules::fromTable(table);
    EXPECT_EQ((std::vector<float>{r.maxHealth, r.startHealth, r.healthPerHit, r.healthPerOrderError, r.healthPerMiss}),
              (std::vector<float>{120, 80, 5, 7, 9}));
    EXPECT_EQ(r.hitThresholds, (MedalThresholds{0.9f, 0.8f, 0.7f}));
    EXPECT_EQ(r.comboThresholds, (MedalThresholds{0.6f, 0.5f, 0.4f}));
    EXPECT_EQ(r.scoreThresholds, (MedalThresholds{0.3f, 0.2f, 0.1f}));
    EXPECT_EQ((std::vector<float>{r.tailTime, r.doubleScoreDuration, r.musicEndTime}), (std::vector<float>{2.5f, 5, 60}));
    // Whole-number fields are truncated toward zero.
    EXPECT_EQ((std::vector<int>{r.scorePerHit, r.comboBonus, r.sectionCount}), (std::vector<int>{100, 10, 3}));
    const SectionRecord s = SectionRecord::fromTable(table, 6);
    EXPECT_EQ((std::vector<float>{s.start, s.end}), (std::vector<float>{10, 20}));
    EXPECT_EQ((std::vector<int>{s.span, s.beats, s.kind, s.group}), (std::vector<int>{5, 6, 2, 3}));
    const SectionRecord absent = SectionRecord::fromTable(table, 9);
    EXPECT_EQ(absent.kind, 0) << "a record past the table reads 0";
}

}  // namespace

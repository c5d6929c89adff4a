// The packaged songs: the catalogue's song rows, each game data file (read strictly and by
// the game's own parser and timeline), and the music against the data file's end time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ResourceFiles.h"
#include "engine/platform/FileUtils.h"
#include "net/MyHttpUtils.h"
#include "play/GameData.h"
#include "play/Timeline.h"

namespace {

namespace fs = std::filesystem;
using Row = std::vector<std::string>;
using Records = std::vector<std::vector<double>>;

constexpr float kLeadTime = 1.0f;  // notes come up this long before their written time
constexpr double kEpsilon = 1e-3;

fs::path songsDir() { return restest::resourcesDir() / "songs"; }

std::vector<Row> catalogue() {
    std::vector<Row> rows;
    for (const auto& record : MyHttpUtils::split(restest::readText(songsDir() / "songs.txt"), "#"))
        rows.push_back(MyHttpUtils::split(record, "|"));
    return rows;
}

std::string dataText(const Row& row) { return restest::readText(songsDir() / row.at(3)); }

// Every field read strictly as a number; a failure names the record and field.
Records strictRecords(const std::string& text, const std::string& origin) {
    Records records;
    for (const auto& record : MyHttpUtils::split(text, "#")) {
        records.emplace_back();
        for (const auto& field : MyHttpUtils::split(record, "|")) {
            double value = 0;
            EXPECT_TRUE(restest::strictNumber(field, value))
                << origin << " record " << records.size() - 1 << ": \"" << field << "\" is not a number";
            records.back().push_back(value);
        }
    }
    return records;
}

struct Section {
    double start, end, span, beats;
    int kind;
    double group;
    [[nodiscard]] bool notes() const { return kind == 1 || kind == 2; }
    // Seconds between note events: one per beat (kind 1) or per group (kind 2).
    [[nodiscard]] double step() const { return span / (kind == 2 ? beats / group : beats); }
    [[nodiscard]] double lastNote() const { return start + span - step(); }
};

std::vector<Section> sections(const Records& r) {
    std::vector<Section> out;
    for (size_t i = GameData::kFirstSection; i < r.size(); ++i)
        out.push_back({r[i][0], r[i][1], r[i][2], r[i][3], int(r[i][4]), r[i].size() > 5 ? r[i][5] : 0});
    return out;
}

bool whole(double v) { return std::fabs(v - std::round(v)) < kEpsilon; }

class PackagedSongs : public ::testing::Test {
protected:
    void SetUp() override {
        rows_ = catalogue();
        ASSERT_GE(rows_.size(), 2u) << "songs.txt holds fewer than two songs";
        for (const auto& row : rows_) ASSERT_EQ(row.size(), 12u) << row.at(0);
    }
    std::vector<Row> rows_;
};

TEST_F(PackagedSongs, CatalogueRowsNamePackagedFilesThatExist) {
    const std::string text = restest::readText(songsDir() / "songs.txt");
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << "a line break would become part of a field";
    std::set<std::string> ids;
    for (const auto& row : rows_) {
        EXPECT_TRUE(ids.insert(row[0]).second) << "song id " << row[0] << " twice";
        EXPECT_FALSE(row[1].empty()) << "song " << row[0] << " has no title";
        EXPECT_EQ(row[11], "5") << "song " << row[0] << " is not marked as packaged";
        for (int field : {2, 3}) {
            EXPECT_TRUE(engine::FileUtils::isSafeFileName(row[field])) << row[field];
            EXPECT_TRUE(fs::is_regular_file(songsDir() / row[field])) << row[field];
        }
        // Not played yet: no records, and medal level 3 (none) so that no medal shows.
        for (int field : {5, 6, 7}) EXPECT_EQ(row[field], "-1") << "song " << row[0] << " field " << field;
        for (int field : {8, 9, 10}) EXPECT_EQ(row[field], "3") << "song " << row[0] << " field " << field;
    }
}

TEST_F(PackagedSongs, DataFilesHoldNumbersInCompleteRecords) {
    for (const auto& row : rows_) {
        const Records r = strictRecords(dataText(row), row[3]);
        ASSERT_GT(r.size(), size_t(GameData::kFixedRecords)) << row[3];
        for (int i = 0; i < GameData::kFixedRecords; ++i)
            EXPECT_GE(r[i].size(), size_t(GameData::kFixedFieldCounts[i])) << row[3] << " record " << i;
        ASSERT_GE(r[4].size(), 6u);
        ASSERT_TRUE(whole(r[4][5])) << row[3] << ": section count " << r[4][5];
        EXPECT_EQ(r.size(), GameData::kFixedRecords + size_t(r[4][5])) << row[3] << ": section count against records";
        for (size_t i = GameData::kFirstSection; i < r.size(); ++i)
            EXPECT_GE(r[i].size(), size_t(GameData::kGroupSectionFields)) << row[3] << " record " << i;

        std::string reason;
        EXPECT_TRUE(GameData::validate(GameData::parse(dataText(row)), reason)) << row[3] << ": " << reason;
    }
}

TEST_F(PackagedSongs, RulesAreRealistic) {
    for (const auto& row : rows_) {
        const Records r = strictRecords(dataText(row), row[3]);
        ASSERT_GT(r.size(), 5u);
        const auto& health = r[0];
        EXPECT_GT(health[1], 0) << row[3];
        EXPECT_LE(health[1], health[0]) << row[3] << ": starts above the bar's capacity";
        for (int i : {2, 3, 4}) EXPECT_GT(health[i], 0) << row[3] << " health field " << i;
        EXPECT_LT(health[4] * 3, health[1]) << row[3] << ": three misses end the game";
        for (int record : {1, 2, 3}) {
            const auto& t = r[record];
            EXPECT_GT(t[0], t[1]) << row[3] << " thresholds " << record;
            EXPECT_GT(t[1], t[2]) << row[3] << " thresholds " << record;
            EXPECT_GT(t[2], 0) << row[3] << " thresholds " << record;
        }
        EXPECT_LE(r[1][0], 1.0) << row[3] << ": a hit ratio above 1 cannot be reached";
        EXPECT_LE(r[2][0], 1.0) << row[3] << ": a combo ratio above 1 cannot be reached";
        const auto& rules = r[4];
        EXPECT_GT(rules[0], 0) << row[3] << ": no tail";
        EXPECT_LE(rules[0], 10) << row[3];
        EXPECT_TRUE(whole(rules[1]) && rules[1] > 0) << row[3] << ": score per hit " << rules[1];
        EXPECT_TRUE(whole(rules[2]) && rules[2] >= 0) << row[3] << ": combo bonus " << rules[2];
        EXPECT_GT(rules[3], 0) << row[3] << ": no double-score time";
    }
}

TEST_F(PackagedSongs, SectionsFollowEachOtherOnTheBeat) {
    for (const auto& row : rows_) {
        const std::vector<Section> s = sections(strictRecords(dataText(row), row[3]));
        ASSERT_FALSE(s.empty());
        double beat = 1e9;
        std::set<int> kinds;
        for (size_t i = 0; i < s.size(); ++i) {
            const Section& c = s[i];
            kinds.insert(c.kind);
            EXPECT_LT(c.start, c.end) << row[3] << " section " << i;
            if (i > 0) {
                EXPECT_GE(c.start, s[i - 1].end - kEpsilon) << row[3] << " section " << i << " overlaps";
            }
            if (c.notes()) {
                EXPECT_TRUE(whole(c.beats) && c.beats >= 1) << row[3] << " section " << i;
                EXPECT_GT(c.span, 0) << row[3] << " section " << i;
                EXPECT_LE(c.span, c.end - c.start + kEpsilon) << row[3] << " section " << i << " runs into the next";
                if (c.kind == 2) {
                    EXPECT_TRUE(c.group == 2 || c.group == 3) << row[3] << " section " << i << " group " << c.group;
                    EXPECT_TRUE(whole(c.beats / c.group)) << row[3] << " section " << i;
                }
                beat = std::min(beat, c.step());
            } else {
                EXPECT_EQ(c.kind, 3) << row[3] << " section " << i;
                EXPECT_TRUE(whole(c.span) && c.span >= 1 && c.span <= 9) << row[3] << ": spinner count-down " << c.span;
                EXPECT_GE(c.end - c.start, c.span) << row[3] << ": spinner removed before its count-down ends";
                bool notesBefore = false;
                for (size_t j = i >= 3 ? i - 3 : 0; j < i; ++j) notesBefore |= s[j].notes();
                EXPECT_TRUE(notesBefore) << row[3] << ": spinner " << i << " without note sections before it";
            }
        }
        EXPECT_EQ(kinds, (std::set<int>{1, 2, 3})) << row[3] << " does not use every section kind";
        EXPECT_NE(s.back().kind, 3) << row[3] << ": a last spinner is never scored";
        EXPECT_GE(s.front().start, kLeadTime) << row[3] << ": the first notes would come up before the music";
        // One tempo: the shortest note step is a beat (60 to 200 per minute), and every
        // section start and note step is a whole number of beats.
        EXPECT_GE(beat, 0.3) << row[3];
        EXPECT_LE(beat, 1.0) << row[3];
        for (const Section& c : s) {
            EXPECT_TRUE(whole(c.start / beat)) << row[3] << ": section at " << c.start << " is off the beat " << beat;
            if (c.notes()) {
                EXPECT_TRUE(whole(c.step() / beat)) << row[3] << ": step " << c.step() << " off the beat";
            }
        }
    }
}

TEST_F(PackagedSongs, TimelineKeepsEveryWrittenNote) {
    for (const auto& row : rows_) {
        const std::string text = dataText(row);
        const std::vector<Section> s = sections(strictRecords(text, row[3]));
        std::map<std::pair<int, TimeEventType>, int> counts;
        float previous = 0.f;
        for (const auto& event : Timeline::build(GameData::parse(text), kLeadTime)) {
            ++counts[{event.getRecord(), event.getType()}];
            EXPECT_GE(event.getTime(), previous) << row[3] << ": events out of time order";
            previous = event.getTime();
        }
        for (size_t i = 0; i < s.size(); ++i) {
            const int record = GameData::kFirstSection + int(i);
            const int notes = counts[{record, TimeEventType::EVENT_NOTES}];
            const int keys = counts[{record, TimeEventType::EVENT_SECTION_START}];
            const int spinners = counts[{record, TimeEventType::EVENT_SPINNER}];
            if (s[i].notes()) {
                EXPECT_EQ(notes, int(std::lround(s[i].kind == 2 ? s[i].beats / s[i].group : s[i].beats)))
                    << row[3] << " section " << i << " loses notes";
                EXPECT_EQ(keys, i == 0 ? 0 : 1) << row[3] << " section " << i;
            } else {
                EXPECT_EQ(spinners, 1) << row[3] << " section " << i;
            }
        }
    }
}

TEST_F(PackagedSongs, MusicLastsUntilTheMusicEndTime) {
    int shortSongs = 0, longSongs = 0;
    for (const auto& row : rows_) {
        const Records r = strictRecords(dataText(row), row[3]);
        ASSERT_GT(r.size(), 5u);
        const double musicEnd = r[4][4];
        const auto bytes = restest::readBytes(songsDir() / row[2]);
        const restest::AudioLength music = restest::mp3Length(bytes);
        ASSERT_GT(music.frames, 0) << row[2];
        EXPECT_GE(music.bytesCovered + 128, bytes.size()) << row[2] << " is not frames to its end";
        EXPECT_NEAR(music.seconds, musicEnd, 1.0) << row[2] << " against " << row[3];
        const std::vector<Section> s = sections(r);
        double lastNote = 0;
        for (const Section& c : s)
            if (c.notes()) lastNote = std::max(lastNote, c.lastNote());
        EXPECT_LT(lastNote, musicEnd) << row[3] << ": notes after the music";
        shortSongs += music.seconds >= 65 && music.seconds <= 85;
        longSongs += music.seconds >= 105 && music.seconds <= 135;
    }
    EXPECT_GE(shortSongs, 1) << "no song of about 75 s";
    EXPECT_GE(longSongs, 1) << "no song of about 2 minutes";
}

TEST(MenuSounds, LastAsLongAsTheirUse) {
    const auto music = restest::mp3Length(restest::readBytes(restest::resourcesDir() / "bg_music.mp3"));
    EXPECT_GE(music.seconds, 30.0) << "menu loop";
    const auto click = restest::mp3Length(restest::readBytes(restest::resourcesDir() / "button_effect.mp3"));
    EXPECT_GT(click.frames, 0);
    EXPECT_LE(click.seconds, 0.5) << "button click";
    const auto tick = restest::wavLength(restest::readBytes(restest::resourcesDir() / "normal-slidertick.wav"));
    EXPECT_GT(tick.frames, 0);
    EXPECT_LE(tick.seconds, 0.3) << "note tick";
}

}  // namespace

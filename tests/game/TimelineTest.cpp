// The timeline built from section records: times one lead second early, key-note events from
// the second section on, groups, spinners and the cut before a spinner close ahead.

#include <gtest/gtest.h>

#include <string>

#include "play/GameData.h"
#include "play/Timeline.h"

namespace {

constexpr float kLead = 1.0f;
const std::string kFixed = "100|50|2|5|10#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#";

// A file from section records "start|end|span|beats|kind|group".
GameDataTable withSections(const std::vector<std::string>& sections) {
    std::string text = kFixed + "2|100|10|8|200|" + std::to_string(sections.size());
    for (const auto& s : sections) text += "#" + s;
    GameDataTable table = GameData::parse(text);
    std::string reason;
    EXPECT_TRUE(GameData::validate(table, reason)) << reason;
    return table;
}

struct Event {
    float time;
    int record;
    int kind;
    TimeEventType type;
};

std::vector<Event> events(const GameDataTable& table) {
    std::vector<Event> out;
    for (const auto& e : Timeline::build(table, kLead)) out.push_back({e.getTime(), e.getRecord(), e.getKind(), e.getType()});
    return out;
}

constexpr auto NOTES = TimeEventType::EVENT_NOTES;
constexpr auto START = TimeEventType::EVENT_SECTION_START;
constexpr auto SPIN = TimeEventType::EVENT_SPINNER;

void expectEvents(const std::vector<Event>& got, const std::vector<Event>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].time, want[i].time) << "event " << i;
        EXPECT_EQ(got[i].record, want[i].record) << "event " << i;
        EXPECT_EQ(got[i].kind, want[i].kind) << "event " << i;
        EXPECT_EQ(got[i].type, want[i].type) << "event " << i;
    }
}

TEST(Timeline, SingleNotesOneLeadSecondEarlyAndNoKeyNoteInTheFirstSection) {
    expectEvents(events(withSections({"10|15|4|4|1|0"})),
                 {{9, 5, 1, NOTES}, {10, 5, 1, NOTES}, {11, 5, 1, NOTES}, {12, 5, 1, NOTES}});
}

TEST(Timeline, LaterSectionsOpenWithASectionStart) {
    expectEvents(events(withSections({"2|10|1|1|1|0", "10|15|4|4|1|0"})),
                 {{1, 5, 1, NOTES}, {9, 6, 1, START}, {9, 6, 1, NOTES}, {10, 6, 1, NOTES}, {11, 6, 1, NOTES},
                  {12, 6, 1, NOTES}});
}

TEST(Timeline, GroupsGiveOneEventPerGroup) {
    // Beats 6 in groups of 3 over a span of 4: two events 2 s apart.
    expectEvents(events(withSections({"2|10|1|1|1|0", "10|15|4|6|2|3"})),
                 {{1, 5, 1, NOTES}, {9, 6, 2, START}, {9, 6, 2, NOTES}, {11, 6, 2, NOTES}});
}

TEST(Timeline, NotesStopTwoSecondsBeforeASpinnerCloseAhead) {
    // Spinner two records ahead at 20: the limit is 20 - 2 - 1 = 17 for both note sections.
    const auto got = events(withSections({"14|18|8|8|1|0", "18|20|2|2|1|0", "20|25|5|0|3|0"}));
    expectEvents(got, {{13, 5, 1, NOTES}, {14, 5, 1, NOTES}, {15, 5, 1, NOTES}, {16, 5, 1, NOTES},
                       {19, 7, 3, SPIN}});
}

TEST(Timeline, SpinnerFourSectionsAheadDoesNotLimit) {
    const auto got = events(withSections({"14|15|2|2|1|0", "15|16|1|1|0|0", "16|17|1|1|0|0", "17|18|1|1|0|0",
                                          "18|25|5|0|3|0"}));
    expectEvents(got, {{13, 5, 1, NOTES}, {14, 5, 1, NOTES}, {17, 9, 3, SPIN}});
}

TEST(Timeline, EventsKeepGenerationOrderAndOtherKindsAddNothing) {
    // The first section's notes run past the second's start and stay ahead of it.
    const auto got = events(withSections({"2|4|6|3|1|0", "4|8|2|2|1|0", "8|9|5|5|7|0"}));
    expectEvents(got, {{1, 5, 1, NOTES}, {3, 5, 1, NOTES}, {5, 5, 1, NOTES}, {3, 6, 1, START}, {3, 6, 1, NOTES},
                       {4, 6, 1, NOTES}});
}

}  // namespace

// The play loop's clock without a screen: the end of the song, section changes, and the
// timeline cursor that hands out one due event at a time.

#include <gtest/gtest.h>

#include "play/SectionClock.h"

namespace {

// Fixed records with a music end of 60 s and a tail of 2 s, then the sections.
GameDataTable table(float count, std::vector<std::vector<float>> sections) {
    GameDataTable t = {{100, 100, 5, 10, 10}, {0.9f, 0.7f, 0.5f}, {0.9f, 0.7f, 0.5f}, {0.9f, 0.7f, 0.5f},
                       {2, 100, 10, 5, 60, count}};
    for (auto& s : sections) t.push_back(std::move(s));
    return t;
}

SectionClock clockFor(const GameDataTable& datas) {
    SectionClock clock;
    clock.reset(datas, GameRules::fromTable(datas));
    return clock;
}

TEST(SectionClock, TheSongEndsAfterTheMusicAndItsTail) {
    SectionClock clock = clockFor(table(1, {{0, 1000, 1, 1, 0, 0}}));
    const struct { float at; bool musicOver, songOver; } steps[] = {
        {59.5f, false, false}, {60.f, false, false}, {60.5f, true, false}, {61.9f, true, false}, {62.f, true, true}};
    float now = 0;
    for (const auto& s : steps) {
        clock.tick(s.at - now);
        now = s.at;
        EXPECT_EQ(clock.musicOver(), s.musicOver) << s.at;
        EXPECT_EQ(clock.songOver(), s.songOver) << s.at;
    }
    clock.stop();
    EXPECT_FLOAT_EQ(clock.getSongTime(), 0);
}

TEST(SectionClock, ASectionChangesOneLeadSecondBeforeItsEndWhileANextOneExists) {
    SectionClock clock = clockFor(table(2, {{0, 10, 4, 4, 1, 0}, {10, 20, 5, 6, 2, 3}}));
    EXPECT_EQ(clock.getSectionIndex(), GameData::kFirstSection);
    EXPECT_EQ(clock.getSection().kind, GameData::kKindSingles);
    clock.tick(8.9f);
    EXPECT_FALSE(clock.sectionDue());
    clock.tick(0.1f);
    EXPECT_TRUE(clock.sectionDue());
    clock.markSectionStarted();
    clock.enterSection(clock.getSectionIndex() + 1);
    EXPECT_FALSE(clock.isSectionStarted()) << "a new section starts unstarted";
    const SectionRecord& s = clock.getSection();
    EXPECT_EQ((std::vector<float>{s.start, s.end}), (std::vector<float>{10, 20}));
    EXPECT_EQ((std::vector<int>{s.span, s.beats, s.kind, s.group}), (std::vector<int>{5, 6, 2, 3}));
    clock.tick(20.f);
    EXPECT_FALSE(clock.sectionDue()) << "the last section never changes to a next one";
}

TEST(SectionClock, TheCursorHandsOutOneDueEventAtATime) {
    const GameDataTable datas = table(1, {{10, 1000, 0, 3, 1, 0}});
    SectionClock clock = clockFor(datas);
    TimelineEvents events;
    for (int i = 0; i < 3; ++i) events.push_back(TimeObject(9, 5, 1, TimeEventType::EVENT_NOTES));
    events.push_back(TimeObject(12, 5, 1, TimeEventType::EVENT_NOTES));
    clock.setTimeline(events);
    clock.tick(8.99f);
    EXPECT_FALSE(clock.takeDueEvent());
    clock.tick(0.01f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(clock.takeDueEvent()) << i;
    EXPECT_FALSE(clock.takeDueEvent()) << "the next event is not due yet";
    EXPECT_EQ(clock.getTimeline().size(), 1u);
}

}  // namespace

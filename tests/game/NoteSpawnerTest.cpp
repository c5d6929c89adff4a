// Note counters without a screen: ids (a slider takes two), numbering within a colour group,
// the room for notes and groups, and the ids dropped when health runs out.

#include <gtest/gtest.h>

#include "play/NoteSpawner.h"

namespace {

TEST(NoteSpawner, NumbersRunToFiveThenANewColourGroupBegins) {
    NoteSpawner spawner;
    // The first section has no key note: its notes show 2, 3, ...
    const struct { NoteKind kind; int number, colour; } shown[] = {
        {NoteKind::TAP_NOTE, 2, 0}, {NoteKind::SLIDER, 3, 0},  // a slider shows 3 and 4
        {NoteKind::TAP_NOTE, 5, 0}, {NoteKind::TAP_NOTE, 1, 1}, {NoteKind::TAP_NOTE, 2, 1},
    };
    for (const auto& s : shown) {
        EXPECT_EQ(spawner.getNoteNumber() + 1, s.number);
        EXPECT_EQ(spawner.getColourGroup(), s.colour);
        spawner.noteCreated(s.kind);
        spawner.advanceNumber(s.kind);
    }
    EXPECT_EQ(spawner.getNoteIdCounter(), 6);
    EXPECT_EQ(spawner.getLiveNoteCount(), 6);
    EXPECT_EQ(spawner.nextId(), 7);
}

TEST(NoteSpawner, ASectionStartsTheNextColourWithTheKeyNote) {
    NoteSpawner spawner;
    for (int expected : {1, 2, 0, 1}) {
        const int colour = spawner.nextSectionColour();
        EXPECT_EQ(colour, expected);
        spawner.startSection(colour);
        EXPECT_EQ(spawner.getNoteNumber(), 1);
    }
}

TEST(NoteSpawner, RoomAndKindFollowTheLiveNotes) {
    NoteSpawner spawner;
    EXPECT_TRUE(spawner.roomForGroup(3));
    spawner.noteCreated(NoteKind::SLIDER);
    EXPECT_EQ(spawner.chooseKind(true), NoteKind::TAP_NOTE) << "two live notes leave no room for a slider";
    EXPECT_TRUE(spawner.roomForNote());
    EXPECT_FALSE(spawner.roomForGroup(2));
    EXPECT_TRUE(spawner.roomForGroup(1));
    spawner.noteCreated(NoteKind::TAP_NOTE);
    EXPECT_FALSE(spawner.roomForNote());
    spawner.noteReported();
    EXPECT_TRUE(spawner.roomForNote());
    EXPECT_EQ(spawner.chooseKind(false), NoteKind::TAP_NOTE);
}

TEST(NoteSpawner, ASliderIsMadeOnlyWhereBothItsNumbersFitTheGroup) {
    NoteSpawner spawner;
    bool sliderSeen = false;
    for (int draw = 0; draw < 64; ++draw) sliderSeen = sliderSeen || spawner.chooseKind(true) == NoteKind::SLIDER;
    EXPECT_TRUE(sliderSeen) << "next numbers 2 and 3 fit: sliders are drawn";
    spawner.advanceNumber(NoteKind::SLIDER);  // numbers 2 and 3 shown; the next is 4
    for (int draw = 0; draw < 64; ++draw) EXPECT_EQ(spawner.chooseKind(true), NoteKind::TAP_NOTE) << draw;
}

TEST(NoteSpawner, EmptyHealthDropsTheIdsStillUnreported) {
    NoteSpawner spawner;
    spawner.noteCreated(NoteKind::SLIDER);
    spawner.noteCreated(NoteKind::TAP_NOTE);
    spawner.noteReported();
    spawner.dropUnjudged();
    EXPECT_EQ(spawner.getNoteIdCounter(), 1);
}

}  // namespace

// The plain parts the play screen hands its work to: where a song's files are (SongFiles),
// the grade it sends (GradeRequest), a ranked game's ticket (RankedTicket), how notes are made
// at free places (NoteMaker) and what a pause stops and a resume starts again (PlayPause).

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/actions/ActionManager.h"
#include "engine/actions/DelayTime.h"
#include "engine/core/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "ground/MusicLock.h"
#include "notes/BubbleBase.h"
#include "notes/SliderBubble.h"
#include "play/GradeRequest.h"
#include "play/NoteMaker.h"
#include "play/NotePlacement.h"
#include "play/NoteSpawner.h"
#include "play/PlayPause.h"
#include "play/RankedTicket.h"
#include "play/SongFiles.h"
#include "replay/Replay.h"
#include "replay/ReplayText.h"
#include "support/GameTestFixture.h"

namespace {

// Builds a full row of twelve fields, the number the refusal texts ask for. The caller sets just
// the music file (index 2), the data file (index 3) and the kind (index 11), so a case differs
// from another in these alone.
std::vector<std::string> songRow(const std::string& music, const std::string& data, const std::string& kind) {
    return {"7", "title", music, data, "line", "-1", "-1", "-1", "3", "3", "3", kind};
}

TEST(SongFiles, APlayableRowNamesItsFilesAndAnyOtherIsRefusedWithItsReason) {
    // The kind field picks the folder: "5" gives songs/, while "1" and an empty kind give the
    // cache folder passed to locate. A refused row leaves both paths null here, and that null also
    // tells the loop to expect no result.
    const struct {
        StringTable rows;
        const char* music;  // null: refused
        const char* data;
        const char* refusal;
    } cases[] = {
        {{songRow("a.mp3", "a.dat", "5")}, "songs/a.mp3", "songs/a.dat", ""},            // packaged
        {{songRow("a.mp3", "a.dat", "1")}, "/cache/a.mp3", "/cache/a.dat", ""},          // downloaded
        {{songRow("a.mp3", "a.dat", "")}, "/cache/a.mp3", "/cache/a.dat", ""},
        {{}, nullptr, nullptr, "the song row has 0 fields, needs 12"},
        {{{"7", "title", "a.mp3"}}, nullptr, nullptr, "the song row has 3 fields, needs 12"},
        {{songRow("../a.mp3", "a.dat", "1")}, nullptr, nullptr, "unsafe file name \"../a.mp3\""},
        {{songRow("a.mp3", "x/a.dat", "5")}, nullptr, nullptr, "unsafe file name \"x/a.dat\""},
    };
    for (const auto& c : cases) {
        std::string refusal;
        const auto files = SongFiles::locate(c.rows, "/cache/", refusal);
        ASSERT_EQ(files.has_value(), c.music != nullptr) << refusal;
        // Compared for accepted rows too: the refusal text must stay empty when files are found.
        EXPECT_EQ(refusal, c.refusal);
        if (!files) continue;
        EXPECT_EQ(files->musicPath, c.music);
        EXPECT_EQ(files->dataPath, c.data);
    }
}

TEST(GradeRequest, CarriesTheRecordAndTheTicketAndTheReplayThatFits) {
    // The five non-zero values differ from one another, so two fields swapped on the way into the
    // request would show up in the comparison below.
    const ResultRecord record{1234, 56, 7, 0, 1, 2};
    Replay replay;
    replay.songRow = songRow("a.mp3", "a.dat", "5");
    replay.frames = {1.f / 60, 1.f / 60};
    const GameTicket ticket{"0123456789abcdef0123456789abcdef", {1, 2, 3}};

    const auto plain = GradeRequest::of("42", "7", record);
    EXPECT_EQ(plain.uid, "42");
    EXPECT_EQ(plain.songId, "7");
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<long long>{plain.maxScore, plain.maxCombo, plain.minMiss, plain.medalGrade,
                                      plain.medalCombo, plain.medalHit}),
              (std::vector<long long>{1234, 56, 7, 0, 1, 2}));
    EXPECT_TRUE(plain.ticket.empty());
    EXPECT_TRUE(plain.replay.empty());

    // The replay travels as text: its encoded bytes go through ReplayText::encode, and the request
    // must carry exactly that string when it fits the field.
    const auto ranked = GradeRequest::of("42", "7", record, ticket, &replay);
    EXPECT_EQ(ranked.ticket, ticket.id);
    EXPECT_EQ(ranked.replay, ReplayText::encode(replay.encode()));
}

TEST(GradeRequest, AReplayTooLongForTheServersFieldIsLeftOut) {
    Replay replay;
    replay.songRow = songRow("a.mp3", "a.dat", "5");
    // Touches at random places deflate badly: far more text than the field takes.
    std::mt19937 random(7);
    // The standard fixes the numbers mt19937 gives for a seed, but not how a distribution turns
    // them into floats. Touches may therefore differ between libraries, which is why the text's
    // length is asserted below and not assumed.
    std::uniform_real_distribution<float> across(0.f, 800.f);
    for (size_t i = 0; i < 100000; ++i) {
        replay.frames.push_back(1.f / 60);
        const float x = across(random);
        // Scaling by 0.6 brings y into 0 to 480, so touches cover an area of 800 by 480.
        const float y = across(random) * 0.6f;
        replay.touches.push_back(
            {static_cast<uint32_t>(i), false, engine::TouchPhase::Began, {{static_cast<int>(i % 5), {x, y}}}, 0});
    }
    // Without this check a replay that happened to fit would make the test fail for a misleading
    // reason, or a changed limit would go unnoticed.
    ASSERT_GT(ReplayText::encode(replay.encode()).size(), ReplayText::kMaxTextBytes);
    const auto grade = GradeRequest::of("42", "7", ResultRecord{}, std::nullopt, &replay);
    // An oversized replay costs the request its replay field and nothing else: the grade is still
    // built with its player.
    EXPECT_TRUE(grade.replay.empty());
    EXPECT_EQ(grade.uid, "42");
}

TEST(RankedTicket, IsWantedOnlyByARegisteredPlayerOfThePlainVariantPlayingASong) {
    // Each refused row differs from the first one in a single argument, so a failure points at the
    // condition that was lost.
    const struct {
        const char* uid;
        bool watching;
        int useSdk;
        bool haveSong;
        bool wanted;
    } cases[] = {
        {"42", false, 0, true, true},
        {"", false, 0, true, false},     // not registered yet
        {"42", true, 0, true, false},    // a replay watched
        {"42", false, 1, true, false},   // the host-integrated variant
        {"42", false, 0, false, false},  // no song row
    };
    // A new RankedTicket for each row keeps one case from influencing the next, since wanted also
    // depends on what was asked or taken before.
    for (const auto& c : cases) EXPECT_EQ(RankedTicket().wanted(c.uid, c.watching, c.useSdk, c.haveSong), c.wanted) << c.uid;
    RankedTicket asked;
    asked.asked();
    EXPECT_FALSE(asked.wanted("42", false, 0, true)) << "asked once, not again before the answer";
}

TEST(RankedTicket, TheAnswersTicketIsTakenOnlyWhileTheGeneratorIsUntouched) {
    // The second field holds the seed as three groups of four hex digits: 0001, 0002 and 000a
    // become 1, 2 and 10.
    const std::vector<std::string> row{"0123456789abcdef0123456789abcdef", "00010002000a"};
    const struct {
        int retValue;
        StringTable rows;
        bool untouched;
        bool taken;
    } cases[] = {
        {0, {row}, true, true},
        {0, {row}, false, false},  // a note was placed before the answer came
        {-1, {row}, true, false},  // the request failed
        {0, {}, true, false},
        {0, {{"not a ticket", "00010002000a"}}, true, false},
    };
    for (const auto& c : cases) {
        RankedTicket ticket;
        ticket.asked();
        const auto& taken = ticket.take(c.retValue, c.rows, c.untouched);
        // The wait ends whatever the answer was. A failed request or an unreadable ticket must not
        // leave the game waiting for it.
        EXPECT_FALSE(ticket.waiting());
        ASSERT_EQ(taken.has_value(), c.taken) << c.retValue << " " << c.untouched;
        if (!taken) continue;
        EXPECT_EQ(taken->seed, (std::array<uint16_t, 3>{1, 2, 10}));
        EXPECT_FALSE(ticket.wanted("42", false, 0, true)) << "a ticket held is not asked for again";
        // Spending hands the ticket over and leaves none held, so the same arguments that were
        // refused a moment ago are wanted again for the next game.
        const auto spent = ticket.spend();
        ASSERT_TRUE(spent);
        EXPECT_EQ(spent->id, row[0]);
        EXPECT_FALSE(ticket.held()) << "the grade spends it";
        EXPECT_TRUE(ticket.wanted("42", false, 0, true));
    }
}

class NoteMakerTest : public GameTestFixture {
protected:
    NoteSpawner spawner;
    NotePlacement placement{{60, 60}, {800, 480}};
    NoteMaker::LiveNotes liveNotes;
    // The maker works on the three objects above, which the tests reset and inspect directly. It
    // is declared last because members are initialised in order of declaration.
    NoteMaker maker{spawner, placement, liveNotes};
};

TEST_F(NoteMakerTest, EveryKindIsMadeAtAFreePlaceAndCounted) {
    const struct {
        NoteKind kind;
        size_t rects;  // occupied by the note
        int ids;       // a slider takes two
    } cases[] = {
        {NoteKind::TAP_NOTE, 1, 1},
        {NoteKind::SLIDER, 3, 2},
        {NoteKind::KEY_NOTE, 1, 1},
    };
    for (const auto& c : cases) {
        // Counter, places and live notes are all put back, so the expected numbers of each kind
        // count from zero.
        spawner.reset();
        placement = NotePlacement({60, 60}, {800, 480});
        liveNotes.clear();
        const auto note = maker.make(c.kind, 0, 0, false, 1);
        ASSERT_TRUE(note) << static_cast<int>(c.kind);
        EXPECT_EQ(liveNotes, NoteMaker::LiveNotes{note});
        EXPECT_EQ(note->getId(), 1);
        EXPECT_EQ(spawner.getNoteIdCounter(), c.ids);
        EXPECT_EQ(spawner.getLiveNoteCount(), c.ids);
        EXPECT_EQ(placement.getOccupiedRects().size(), c.rects);
        // A second one of the kind takes places of its own.
        ASSERT_TRUE(maker.make(c.kind, 0, 0, false, 2));
        // Two sliders, for example, hold 2 * 3 = 6 rects and have moved the id counter to 2 * 2 =
        // 4.
        EXPECT_EQ(placement.getOccupiedRects().size(), 2 * c.rects);
        EXPECT_EQ(spawner.getNoteIdCounter(), 2 * c.ids);
    }
}

TEST_F(NoteMakerTest, NoFreePlaceMakesNoNoteAndChangesNoCounter) {
    // One rect over the whole area leaves no room for any kind. It is also the single rect
    // expected afterwards, so a slider that fails must not leave some of its three rects behind.
    placement.occupy({{0, 0}, {800, 480}});
    for (NoteKind kind : {NoteKind::TAP_NOTE, NoteKind::SLIDER, NoteKind::KEY_NOTE}) {
        // Remembering the log's length proves that this kind wrote a line of its own; otherwise
        // the last line could be left over from the kind before.
        const size_t mark = logLines().size();
        EXPECT_FALSE(maker.make(kind, 0, 0, false, 1));
        EXPECT_EQ(spawner.getNoteIdCounter(), 0);
        EXPECT_EQ(spawner.getLiveNoteCount(), 0);
        EXPECT_EQ(placement.getOccupiedRects().size(), 1u);
        EXPECT_TRUE(liveNotes.empty());
        const auto lines = logLines();
        ASSERT_GT(lines.size(), mark);
        EXPECT_NE(lines.back().find("no free place for note 1"), std::string::npos) << lines.back();
    }
}

TEST_F(NoteMakerTest, AGroupAddsItsNotesToTheScreenASliderStandingForTwo) {
    // The checks hold for whichever mix of taps and sliders comes out. A group of 3 may be three
    // taps or a slider and a tap: three or two children, but the id counter ends at 3 either way.
    for (int groupSize : {1, 2, 3, 5}) {
        spawner.reset();
        placement = NotePlacement({60, 60}, {800, 480});
        liveNotes.clear();
        auto screen = engine::Node::create();
        maker.addGroup(*screen, groupSize, 0);
        ASSERT_FALSE(liveNotes.empty());
        EXPECT_EQ(screen->getChildrenCount(), liveNotes.size());
        // A slider takes two ids and two places of the group, so none starts at its last place.
        EXPECT_EQ(spawner.getNoteIdCounter(), groupSize);
        const auto isSlider = [](const engine::RefPtr<BubbleBase>& note) {
            return dynamic_cast<SliderBubble*>(note.get()) != nullptr;
        };
        // The drawing order comes from the note's kind, whose enum value is used directly as the
        // z-order.
        for (const auto& note : liveNotes)
            EXPECT_EQ(note->getZOrder(), static_cast<int>(isSlider(note) ? NoteKind::SLIDER : NoteKind::TAP_NOTE));
    }
}

TEST_F(NoteMakerTest, AFullScreenDropsTheRestOfTheGroup) {
    placement.occupy({{0, 0}, {800, 480}});
    auto screen = engine::Node::create();
    maker.addGroup(*screen, 3, 0);
    // The return value 0 says that no place of the group was used up.
    EXPECT_EQ(maker.addNote(*screen, true, true, 0), 0);
    EXPECT_EQ(screen->getChildrenCount(), 0u);
    EXPECT_EQ(spawner.getNoteIdCounter(), 0);
    EXPECT_EQ(spawner.getNoteNumber(), 1) << "numbering goes on only for notes made";
}

TEST_F(NoteMakerTest, ReleasedNotesLeaveTheLiveNotesAndFreeTheirPlacesWithTheFixedLines) {
    const auto first = maker.make(NoteKind::TAP_NOTE, 0, 0, false, 1);
    const auto second = maker.make(NoteKind::TAP_NOTE, 0, 0, false, 2);
    ASSERT_TRUE(first && second);
    // A copy, because release shrinks the placement's own list while the later cases still need
    // both rects.
    const std::vector<RectObject> taken = placement.getOccupiedRects();
    ASSERT_EQ(taken.size(), 2u);
    // The rows run in order on the same two notes, each starting from what the previous one left.
    // The third repeats the second with a note already gone, which must change neither count.
    const struct {
        std::vector<BubbleBase*> notes;
        std::vector<engine::Rect> rects;
        size_t liveAfter, occupiedAfter;
    } cases[] = {
        {{}, {}, 2, 2},                                 // nothing leaves
        {{first.get()}, {taken[0].getRect()}, 1, 1},
        {{first.get()}, {taken[0].getRect()}, 1, 1},    // gone already: nothing more leaves
        {{second.get()}, {taken[1].getRect()}, 0, 0},
    };
    for (const auto& c : cases) {
        const size_t mark = logLines().size();
        // Notes and rects are passed as a pointer with a count, so the empty first row passes
        // counts of 0.
        maker.release(c.notes.data(), static_cast<int>(c.notes.size()), c.rects.data(), static_cast<int>(c.rects.size()));
        EXPECT_EQ(liveNotes.size(), c.liveAfter);
        EXPECT_EQ(placement.getOccupiedRects().size(), c.occupiedAfter);
        const auto lines = logLines();
        const std::vector<std::string> since(lines.begin() + static_cast<long>(mark), lines.end());
        // The fixed lines are written on each call, even when nothing leaves. Cutting the log at
        // the mark makes the first and last line belong to this call.
        ASSERT_GE(since.size(), 4u);
        EXPECT_NE(since.front().find("bubbleDismissCallback11111111111"), std::string::npos);
        EXPECT_NE(since.back().find("bubbleDismissCallback44444444444444"), std::string::npos);
    }
}

class PlayPauseTest : public GameTestFixture {};

TEST_F(PlayPauseTest, ResumeStartsExactlyWhatPauseStopped) {
    for (bool timersToo : {false, true}) {
        auto node = runLayer(engine::Node::create());
        engine::Node* target = node.get();
        // A delay of 100 s cannot finish within the few frames run here, so the action count below
        // tells whether pausing kept the action.
        target->runAction(engine::DelayTime::create(100));
        int ticks = 0;
        // An interval of 0 makes the timer fire every frame, so a standing count means a stopped
        // timer.
        engine::Director::getInstance()->getScheduler()->schedule(target, "tick", [&ticks](float) { ++ticks; }, 0.f);
        frames(1);
        const int before = ticks;
        MusicLock::instance().start(0);
        PlayPause pause;
        pause.pause(timersToo);
        frames(3);
        EXPECT_EQ(target->getNumberOfRunningActions(), 1u) << timersToo;
        EXPECT_TRUE(engine::Director::getInstance()->getActionManager()->isTargetPaused(target)) << timersToo;
        // With timersToo false the count must have grown during the three paused frames; with true
        // it must not have moved.
        EXPECT_EQ(ticks > before, !timersToo) << "timers run on unless asked";
        EXPECT_TRUE(MusicLock::instance().paused());
        const int paused = ticks;
        pause.resume();
        frames(2);
        EXPECT_FALSE(engine::Director::getInstance()->getActionManager()->isTargetPaused(target)) << timersToo;
        // Timers must run after the resume in both rounds, whether they were stopped or had kept
        // going.
        EXPECT_GT(ticks, paused);
        EXPECT_FALSE(MusicLock::instance().paused());
        MusicLock::instance().stop();
        // The scheduler outlives the round, and the callback holds a reference to the local ticks.
        // Left scheduled, it would write to a variable that no longer exists.
        engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(target);
    }
}

}  // namespace

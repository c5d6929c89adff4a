// The play screen's steps as plain parts: what falls due in a step of the play loop
// (PlayLoop), the count-down's steps (CountDown), when the pause panel opens (PauseGate), and
// the recording hooks on the replay side (PlayRecording).

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "play/CountDown.h"
#include "play/PauseGate.h"
#include "play/PlayLoop.h"
#include "replay/PlayRecording.h"
#include "support/GameTestFixture.h"

namespace {

using Due = PlayLoop::Due;

// The score board needs a view to report to; these tests read the loop's answers, so the view
// ignores what it is told.
class SilentView : public ScoreView {
public:
    void setScore(float) override {}
    void showCombo(bool) override {}
    void changeHealth(float) override {}
};

// Fixed records with a music end of 60 s, a tail of 2 s and 5 s of double score, then the
// sections (start, end, span, beats, kind, group).
GameDataTable table(std::vector<std::vector<float>> sections) {
    // Five fixed records come before the sections. The last field of the fifth must equal the
    // number of sections that follow, so it is taken from the argument.
    GameDataTable t = {{100, 100, 5, 10, 10}, {0.9f, 0.7f, 0.5f}, {0.9f, 0.7f, 0.5f}, {0.9f, 0.7f, 0.5f},
                       {2, 100, 10, 5, 60, static_cast<float>(sections.size())}};
    for (auto& s : sections) t.push_back(std::move(s));
    return t;
}

// A loop over one game's clock, board and spawner.
struct Game {
    // The rules are read from the table once and given to both board and clock, so the two agree.
    // The timeline is set after the clock's reset.
    explicit Game(const GameDataTable& datas, TimelineEvents events = {}) {
        const GameRules rules = GameRules::fromTable(datas);
        board.reset(rules);
        clock.reset(datas, rules);
        clock.setTimeline(std::move(events));
    }
    // Raises the spawner's live count without making real notes, which is enough for testing room
    // on the screen.
    void liveNotes(int count) {
        for (int i = 0; i < count; ++i) spawner.noteCreated(NoteKind::TAP_NOTE);
    }
    SilentView view;
    ScoreBoard board{view};
    SectionClock clock;
    NoteSpawner spawner;
    // Declared after the clock, board and spawner it is built from, since members are initialised
    // in order of declaration.
    PlayLoop loop{clock, board, spawner};
};

// These three sections end at 10, where kLast begins. With 4 beats in a span of 4 a beat lasts 1
// s, and the tests find the change to the next section due at 9 already.
const std::vector<float> kSingles{0, 10, 4, 4, GameData::kKindSingles, 0};
const std::vector<float> kGroupsOf3{0, 10, 6, 6, GameData::kKindGroups, 3};
const std::vector<float> kSpinner9{0, 10, 9, 1, GameData::kKindSpinner, 0};
const std::vector<float> kLast{10, 1000, 4, 4, GameData::kKindSingles, 0};

TimeObject event(float time, int kind, TimeEventType type = TimeEventType::EVENT_NOTES) {
    return TimeObject(time, GameData::kFirstSection, kind, type);
}

TEST(PlayLoop, AStepSaysWhatFallsDueAndDropsTheEventsWithoutRoom) {
    // Each row makes one step of length "at" from the start of a new game. An event that finds no
    // room is removed like one that is used, so eventsLeft is 0 in both cases; it stays queued
    // when it is not yet due or when a section change takes the step.
    const struct {
        const char* name;
        std::vector<float> section;  // the current section, followed by kLast
        std::vector<TimeObject> events;
        int liveNotes;
        // A section-start event gives a key note unless the section has been marked as started;
        // then it is dropped.
        bool sectionStarted;
        float at;
        // The event's kind chooses what is due, while the group size and spinner seconds come from
        // the current section. A group event in kSingles therefore gives Due::Group with size 0,
        // and kSpinner9 gives 9 seconds from its span.
        Due due;
        int groupSize, spinnerSeconds;
        size_t eventsLeft;
    } cases[] = {
        {"nothing due yet", kSingles, {event(5, 1)}, 0, false, 4.9f, Due::Nothing, 0, 0, 1},
        {"a note", kSingles, {event(5, 1)}, 0, false, 5, Due::Note, 0, 0, 0},
        {"no room for a note", kSingles, {event(5, 1)}, 3, false, 5, Due::Nothing, 0, 0, 0},
        {"one event a step", kSingles, {event(5, 1), event(5, 1)}, 0, false, 5, Due::Note, 0, 0, 1},
        {"a group", kGroupsOf3, {event(5, 2)}, 0, false, 5, Due::Group, 3, 0, 0},
        {"no room for the group", kGroupsOf3, {event(5, 2)}, 1, false, 5, Due::Nothing, 3, 0, 0},
        {"the current section's group size", kSingles, {event(5, 2)}, 0, false, 5, Due::Group, 0, 0, 0},
        {"a spinner", kSpinner9, {event(5, 3)}, 3, false, 5, Due::Spinner, 0, 9, 0},
        {"a key note", kSingles, {event(5, 1, TimeEventType::EVENT_SECTION_START)}, 0, false, 5, Due::KeyNote, 0, 0, 0},
        {"the section started already", kSingles, {event(5, 1, TimeEventType::EVENT_SECTION_START)}, 0, true, 5,
         Due::Nothing, 0, 0, 0},
        {"a kind without notes", {0, 10, 4, 4, 0, 0}, {event(5, 0)}, 0, false, 5, Due::Nothing, 0, 0, 0},
        {"the section change comes first", kSingles, {event(5, 1)}, 0, false, 9, Due::SectionChange, 0, 0, 1},
    };
    for (const auto& c : cases) {
        Game game(table({c.section, kLast}), TimelineEvents(c.events.begin(), c.events.end()));
        game.liveNotes(c.liveNotes);
        if (c.sectionStarted) game.clock.markSectionStarted();
        const PlayLoop::Step step = game.loop.step(c.at);
        EXPECT_EQ(step.due, c.due) << c.name;
        EXPECT_EQ(step.groupSize, c.groupSize) << c.name;
        EXPECT_EQ(step.spinnerSeconds, c.spinnerSeconds) << c.name;
        EXPECT_EQ(game.clock.getTimeline().size(), c.eventsLeft) << c.name;
        EXPECT_FALSE(step.musicOver) << c.name;
        EXPECT_FALSE(game.loop.isOver()) << c.name;
    }
}

// Both kinds of section change at 9; only the spinner section asks for its spinner to be scored.
TEST(PlayLoop, ASectionChangeNamesTheNextRecordAndWhetherItScoresASpinner) {
    for (const auto& section : {kSingles, kSpinner9}) {
        Game game(table({section, kLast}));
        const PlayLoop::Step step = game.loop.step(9);
        ASSERT_EQ(step.due, Due::SectionChange);
        EXPECT_EQ(step.nextSection, GameData::kFirstSection + 1);
        EXPECT_EQ(step.scoresSpinner, section == kSpinner9);
        // The step reports the change without making it, so the clock's index still names the old
        // section.
        EXPECT_EQ(game.clock.getSectionIndex(), GameData::kFirstSection) << "the screen enters the next section";
    }
    // Time 20 is well past this section's end at 10, yet with no further record there is nothing
    // to change to.
    Game last(table({kSpinner9}));
    EXPECT_EQ(last.loop.step(20).due, Due::Nothing) << "the last section never changes";
}

TEST(PlayLoop, TheMusicStopsAtItsEndAndTheGameEndsAfterTheTailOrWhenEnded) {
    // "at" is the length of a step, so the song time adds up: 60, 60.5, 61.99 and 62. The music is
    // not over at exactly 60, and the game ends at 60 + 2 of tail.
    const struct { float at; bool musicOver; Due due; } steps[] = {
        {60.f, false, Due::Nothing}, {0.5f, true, Due::Nothing},
        {1.49f, true, Due::Nothing}, {0.01f, false, Due::GameEnd}};
    // A section lasting to 1000 keeps section changes out of the way of the music's end.
    Game game(table({{0, 1000, 4, 4, 1, 0}}));
    for (const auto& s : steps) {
        const PlayLoop::Step step = game.loop.step(s.at);
        EXPECT_EQ(step.musicOver, s.musicOver) << game.clock.getSongTime();
        EXPECT_EQ(step.due, s.due) << game.clock.getSongTime();
    }
    EXPECT_TRUE(game.loop.isOver());

    Game ended(table({kSingles, kLast}), {event(0, 1)});
    ended.loop.end();
    EXPECT_EQ(ended.loop.step(1).due, Due::GameEnd) << "a game ended by the health bar ends at the next step";
    // The event at 0 was due as well, but the game's end goes first and leaves the timeline
    // untouched.
    EXPECT_EQ(ended.clock.getTimeline().size(), 1u);
}

TEST(PlayLoop, TheWakeUpIsTheNextDueMomentOrDoubleScoresEnd) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    Game game(table({kSingles, kLast}), {event(5, 1)});
    // Moves the song to 1 s, which leaves 4 s to the event at 5.
    game.loop.step(1);
    EXPECT_EQ(game.loop.secondsToNextDue(true), kNever) << "never while paused";
    EXPECT_NEAR(game.loop.secondsToNextDue(false), 4, 1e-6) << "the event at 5";
    game.board.awardSpinner(0);  // double score for its 5 s
    // The song is now at 3.5 s, so the event is 1.5 s away while double score still has 2.5 of its
    // 5 s left.
    game.loop.step(2.5f);
    EXPECT_NEAR(game.loop.secondsToNextDue(false), 1.5, 1e-6) << "the event comes first";
    game.board.advanceDoubleScore(3);  // 5.5 s of double score used
    // 5 - 5.5 leaves -0.5 s. A moment already passed gives a negative wait and is not raised to 0.
    EXPECT_LT(game.loop.secondsToNextDue(false), 0) << "double score's end is due";
    game.loop.end();
    EXPECT_EQ(game.loop.secondsToNextDue(false), 0) << "at once when over";
    // Being paused outranks being over: the same game that wants waking at once is not woken at
    // all.
    EXPECT_EQ(game.loop.secondsToNextDue(true), kNever);
}

TEST(PlayLoop, TheResultIsDueOnceTheGameIsOverAndEveryNoteReported) {
    const struct { bool over; int live; bool due; } cases[] = {{false, 0, false}, {true, 2, false}, {true, 0, true}};
    for (const auto& c : cases) {
        Game game(table({kSingles, kLast}));
        game.liveNotes(c.live);
        if (c.over) game.loop.end();
        EXPECT_EQ(game.loop.resultDue(), c.due) << c.over << " " << c.live;
    }
}

TEST(CountDown, ShowsItsPicturesThenWaitsForTheTicketAndStarts) {
    using Next = CountDown::Next;
    // A paused tick shows nothing and uses up no step, so step 1 follows after the pause. Waiting
    // for the ticket does not hold up the pictures; it matters once steps 0 to 3 have been shown,
    // and then delays the start.
    const struct { bool paused, waiting; Next next; int step; } ticks[] = {
        {false, false, Next::Show, 0}, {true, false, Next::Wait, 0}, {false, true, Next::Show, 1},
        {false, false, Next::Show, 2}, {false, false, Next::Show, 3}, {false, true, Next::Wait, 4},
        {true, false, Next::Wait, 0},  {false, false, Next::Start, 4}};
    CountDown countDown;
    int row = 0;
    for (const auto& t : ticks) {
        const CountDown::Tick tick = countDown.tick(t.paused, t.waiting);
        EXPECT_EQ(tick.next, t.next) << row;
        // The step is compared just for Show and Start; in the Wait rows the number in the table
        // is not checked.
        if (t.next != Next::Wait) {
            EXPECT_EQ(tick.step, t.step) << row;
        }
        ++row;
    }
    EXPECT_EQ(countDown.getStep(), CountDown::kSteps);
    countDown.reset();
    EXPECT_EQ(countDown.tick(false, false).step, 0);
}

TEST(PauseGate, TheMenuButtonOpensOnceAllowedAndTheBackKeyWheneverNotPausedAlsoOverTheResult) {
    // m: the menu button, b: the Back key (each pauses when it opens), r: resume and allow
    // again (the pause panel closed), R: the result shown.
    const struct { const char* presses; const char* opens; bool allowed; } cases[] = {
        {"m", "1", false},
        {"mm", "10", false},      // paused: refused
        {"mrm", "1_1", false},    // resumed and allowed again
        {"b", "1", true},         // the Back key leaves the menu button's flag alone
        {"bb", "10", true},
        {"bm", "10", true},
        {"Rm", "_0", false},      // refused under the result
        {"Rb", "_1", false},      // the Back key opens over the result
        {"Rbrm", "_1_0", false},  // resuming over the result leaves the menu button refused
    };
    for (const auto& c : cases) {
        // The gate keeps its state through all presses of a row. In "Rbrm" the Back key opens over
        // the result, and the later setAllowed(true) still does not let the menu button open.
        PauseGate gate;
        std::string opens;
        for (const char* p = c.presses; *p != '\0'; ++p) {
            bool opened = false;
            switch (*p) {
            case 'm': opened = gate.menuOpens(); break;
            case 'b': opened = gate.backOpens(); break;
            // The continue goes on to the next press and skips the marking below. The underscore
            // keeps one character of opens for each press, so the two strings can be read side by
            // side.
            case 'r': gate.setPaused(false); gate.setAllowed(true); opens += '_'; continue;
            case 'R': gate.showResult(); opens += '_'; continue;
            default: break;
            }
            // Opening does not pause the gate by itself; the caller reports the pause, as the play
            // screen would have to.
            if (opened) gate.setPaused(true);
            opens += opened ? '1' : '0';
        }
        EXPECT_EQ(opens, c.opens) << c.presses;
        EXPECT_EQ(gate.isAllowed(), c.allowed) << c.presses;
        gate.reset();
        // menuOpens comes last because a successful opening takes the permission away, which would
        // spoil the isAllowed check.
        EXPECT_TRUE(gate.isAllowed() && !gate.isPaused() && gate.menuOpens()) << "a new game";
    }
}

class PlayRecordingTest : public GameTestFixture {};

TEST_F(PlayRecordingTest, RecordsEveryUpdateWithTheSubStepAndTheOffsetUntilFinished) {
    // A sub-step of 1/512 s is recorded as 2 ticks, so a tick is 1/1024 s. No sub-step is recorded
    // as 0.
    const struct { double subStep; uint32_t ticks; } cases[] = {{0, 0}, {1.0 / 512, 2}};
    for (const auto& c : cases) {
        // Set before recording begins, so that the replay can carry the value in force for these
        // frames.
        engine::Director::getInstance()->setSubStepSeconds(c.subStep);
        auto screen = engine::Node::create();
        runLayer(screen);
        PlayRecording recording;
        recording.begin(*screen, {"7", "title"}, Sha256::Digest{}, {1, 2, 3});
        frames(3);
        const auto replay = recording.finish(false);
        ASSERT_TRUE(replay) << c.subStep;
        EXPECT_EQ(replay->subStepTicks, c.ticks);
        EXPECT_EQ(replay->songRow, (std::vector<std::string>{"7", "title"}));
        EXPECT_EQ(replay->randomState, (std::array<uint16_t, 3>{1, 2, 3}));
        EXPECT_GE(replay->frames.size(), 3u) << "one step an update";
        // The first finish hands the replay over; a second call has to come back empty, not repeat
        // it.
        EXPECT_FALSE(recording.finish(false)) << "a finished recording gives no second replay";
        recording.forget(*screen);
        screen->unscheduleAllSelectors();
    }
    // The director is shared by all tests in the program, so the sub-step goes back to 0 for those
    // that follow.
    engine::Director::getInstance()->setSubStepSeconds(0);
}

TEST_F(PlayRecordingTest, AFilesHashIsTheHashOfItsBytesOrZerosWhenItCannotBeRead) {
    const std::string path = testing::TempDir() + "play_recording.dat";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is hashed. Binary mode keeps the newline a single byte on every platform, so
    // the bytes match the string below.
    std::ofstream(path, std::ios::binary) << "1,2,3\n";
    EXPECT_EQ(PlayRecording::hashFile(path), Replay::hashData("1,2,3\n"));
    // A file that cannot be opened gives a digest of zeros as an ordinary return value, with no
    // exception or separate error.
    EXPECT_EQ(PlayRecording::hashFile(path + ".missing"), Sha256::Digest{});
}

}  // namespace

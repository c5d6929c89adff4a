// What a replay must be before it is played again, each rule on its own: every row breaks
// one thing of a replay that passes (the song id, the game data file's name, its hash, the
// ticket's seed, the frame and touch bounds, the built-in player) and keeps the rest, so no
// rule stands in for another; the bounds are walked from both sides.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ReplayRules.h"
#include "net/SongRow.h"
#include "replay/Replay.h"

namespace vonaro::server {
namespace {

constexpr int64_t kNotes = 2;
constexpr size_t kTouchLimit = kNotes * ReplayRules::kTouchesPerNote + ReplayRules::kTouchAllowance;

// `count` touch batches, `perFrame` in each frame.
std::vector<ReplayTouch> touches(size_t count, size_t perFrame) {
    std::vector<ReplayTouch> batches(count);
    for (size_t i = 0; i < count; ++i) batches[i].frame = static_cast<uint32_t>(i / perFrame);
    return batches;
}

TEST(ReplayRulesTest, EachRuleRefusesOnItsOwnAndItsBoundsHoldFromBothSides) {
    ReplayExpectation expected;
    expected.songId = "7";
    expected.dataFile = "song.dat";
    expected.musicFile = "song.mp3";
    expected.dataHash = Replay::hashData("the data");
    expected.seed = std::array<uint16_t, 3>{1, 2, 3};
    expected.noteCeiling = kNotes;

    Replay passing;
    passing.songRow.assign(SongRow::kFieldCount, "");
    passing.songRow[0] = "7";
    passing.songRow[SongRow::kDataFile] = "song.dat";
    passing.dataHash = expected.dataHash;
    passing.randomState = {1, 2, 3};
    passing.frames.assign(10, 1.f / 60);

    struct Row {
        const char* what;
        std::function<void(Replay&)> change;
        int status;  // 0: passes
        std::string reason;
    };
    const std::vector<Row> rows = {
        {"as expected", [](Replay&) {}, 0, ""},
        {"another song", [](Replay& r) { r.songRow[0] = "8"; }, 400, "the replay is of another song than song_id"},
        {"another data file", [](Replay& r) { r.songRow[SongRow::kDataFile] = "other.dat"; }, 400,
         "the replay names another game data file than the song's"},
        {"a short song row", [](Replay& r) { r.songRow.resize(SongRow::kDataFile + 1); }, 400,
         "the replay names another game data file than the song's"},
        {"other data", [](Replay& r) { r.dataHash = Replay::hashData("the data\n"); }, 400,
         "the replay was played with another game data file"},
        {"another seed", [](Replay& r) { r.randomState = {1, 2, 4}; }, 403,
         "the replay was not played with its game ticket's seed (a copied or another game's replay)"},
        {"frames at the limit", [](Replay& r) { r.frames.assign(ReplayRules::kMaxFrames, 1.f / 60); }, 0, ""},
        {"frames past the limit", [](Replay& r) { r.frames.assign(ReplayRules::kMaxFrames + 1, 1.f / 60); }, 413,
         "the replay has more than " + std::to_string(ReplayRules::kMaxFrames) + " frames"},
        {"touches at the song's limit", [](Replay& r) { r.touches = touches(kTouchLimit, 1); }, 0, ""},
        {"touches past the song's limit", [](Replay& r) { r.touches = touches(kTouchLimit + 1, 1); }, 413,
         "the replay has more than " + std::to_string(kTouchLimit) + " touch batches, more than the song's 2 notes can use"},
        {"a frame's touches at the limit",
         [](Replay& r) { r.touches = touches(ReplayRules::kTouchesPerFrame, ReplayRules::kTouchesPerFrame); }, 0, ""},
        {"a frame's touches past the limit",
         [](Replay& r) { r.touches = touches(ReplayRules::kTouchesPerFrame + 1, ReplayRules::kTouchesPerFrame + 1); },
         413, "the replay has more than 16 touch batches in frame 0"},
        {"the built-in player's touch", [](Replay& r) { r.touches = touches(1, 1), r.touches[0].inFrame = true; }, 403,
         "the replay was played by the built-in player, which this server does not rank"},
    };
    for (const Row& row : rows) {
        Replay replay = passing;
        row.change(replay);
        const auto refusal = ReplayRules::refusal(replay, expected);
        if (row.status == 0) {
            EXPECT_FALSE(refusal) << row.what << ": " << refusal->reason;
        } else {
            ASSERT_TRUE(refusal) << row.what;
            EXPECT_EQ(refusal->status, row.status) << row.what;
            EXPECT_EQ(refusal->reason, row.reason) << row.what;
        }
    }
    // Without a ticket any seed is taken; allowed, the built-in player's touches are too.
    Replay unticketed = passing;
    unticketed.randomState = {9, 9, 9};
    unticketed.touches = touches(1, 1);
    unticketed.touches[0].inFrame = true;
    expected.seed.reset();
    expected.allowAutoplay = true;
    EXPECT_FALSE(ReplayRules::refusal(unticketed, expected));
}

}  // namespace
}  // namespace vonaro::server

// The replay format: what is written reads back the same, and malformed or oversized input is
// refused with a message instead of being run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "play/Replay.h"

namespace {

using engine::TouchPhase;

Replay sampleReplay() {
    Replay replay;
    replay.songRow = {"7", "title", "song.mp3", "song.dat", "", "-1", "-1", "-1", "3", "3", "3", "5"};
    replay.dataHash = Replay::hashData("game data");
    replay.randomState = {0x330e, 0xabcd, 0x1234};
    replay.frames = {1.f / 60, 1.f / 60, 1.f / 60, 0.0171f, 0.f, 0.25f, 1.f / 60};
    replay.touches = {{0, false, TouchPhase::Began, {{1, {400.f, 240.f}}}},
                      {0, true, TouchPhase::Moved, {{1, {400.5f, -3.f}}, {-7, {-0.f, 1e7f}}}},
                      {3, false, TouchPhase::Ended, {{1, {0.f, 479.f}}}},
                      {6, true, TouchPhase::Cancelled, {{2147483647, {799.999f, 0.1f}}}},
                      // Values past the scaled form: huge, tiny, denormal, the extremes of an id.
                      {6, true, TouchPhase::Moved, {{INT32_MIN, {1e30f, 1e-30f}}, {0, {1e-44f, -3e38f}}}},
                      {7, false, TouchPhase::Ended, {{INT32_MAX, {1048576.5f, -0.f}}}}};
    replay.frames.push_back(1.f / 60);
    return replay;
}

void putFloat(std::string& bytes, size_t at, float value) { std::memcpy(&bytes[at], &value, sizeof value); }

TEST(ReplayFormatTest, WhatIsWrittenReadsBackTheSame) {
    const Replay replay = sampleReplay();
    std::string error;
    const auto read = Replay::decode(replay.encode(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(*read == replay);
    EXPECT_EQ(read->songId(), "7");
    // -0 is kept apart from 0: the game may have seen either.
    EXPECT_TRUE(std::signbit(read->touches[1].points[1].view.x));
}

TEST(ReplayFormatTest, FramesOfOneStepCostOneRun) {
    Replay replay = sampleReplay();
    replay.touches.clear();
    replay.frames.assign(10, 1.f / 60);
    const size_t ten = replay.encode().size();
    replay.frames.assign(100000, 1.f / 60);
    // Only the two counts grow (one byte to three each).
    EXPECT_EQ(replay.encode().size(), ten + 4);
}

TEST(ReplayFormatTest, EveryTruncationIsRefused) {
    const std::string bytes = sampleReplay().encode();
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::string error;
        EXPECT_FALSE(Replay::decode(bytes.substr(0, size), error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

TEST(ReplayFormatTest, OneFingerMovingCostsAFewBytesATouch) {
    // A finger circling as on a spinner: no coordinate is a whole number.
    Replay replay;
    replay.songRow = {"1"};
    constexpr int kMoves = 1000;
    replay.frames.assign(kMoves, 1.f / 60);
    for (int i = 0; i < kMoves; ++i) {
        const float angle = static_cast<float>(i) * 0.3f;
        const engine::Vec2 point{400.f + 70.f * std::sin(angle), 240.f + 70.f * std::cos(angle)};
        replay.touches.push_back({static_cast<uint32_t>(i), true, TouchPhase::Moved, {{3, point}}});
    }
    const std::string bytes = replay.encode();
    std::string error;
    const auto read = Replay::decode(bytes, error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(*read == replay);
    // Frame, head, id and scale a byte each, and each coordinate's move in three or four
    // (raw floats would take 14 bytes a touch).
    EXPECT_LE(bytes.size(), static_cast<size_t>(kMoves) * 11 + 64);
}

// The header is magic (4), version (2), hash (32), random state (6), then the row.
constexpr size_t kRowCountAt = 44;

TEST(ReplayFormatTest, MalformedReplaysAreRefusedSayingWhy) {
    const std::string good = sampleReplay().encode();
    Replay oneFrame;
    oneFrame.songRow = {"1"};
    oneFrame.frames = {0.5f};
    const std::string small = oneFrame.encode();  // row "1": count and frame run sit at the end
    const size_t stepAt = small.size() - 5;       // the run's float, before the touch count 0
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::vector<Case> cases = {
        {"empty", "", "no replay header"},
        {"other magic", "XRPL" + good.substr(4), "no replay header"},
        {"older version", good.substr(0, 4) + std::string("\x01\x00", 2) + good.substr(6), "version 1 is not read"},
        {"newer version", good.substr(0, 4) + std::string("\x03\x00", 2) + good.substr(6), "version 3 is not read"},
        {"trailing bytes", good + "x", "bytes follow"},
        {"too large", std::string(Replay::kMaxBytes + 1, 'V'), "larger than"},
        {"too many row fields", good.substr(0, kRowCountAt) + "\x7f", "song row"},
    };
    for (float step : {std::nanf(""), std::numeric_limits<float>::infinity(), -0.01f, 11.f}) {
        std::string bytes = small;
        putFloat(bytes, stepAt, step);
        cases.push_back({"bad time step", bytes, "time step"});
    }
    {
        std::string bytes = small;
        bytes[stepAt - 1] = 2;  // a run of two frames where one is counted
        cases.push_back({"run past the count", bytes, "run of frames"});
    }
    {
        Replay late = oneFrame;
        late.touches = {{2, false, TouchPhase::Began, {{1, {1.f, 1.f}}}}};
        cases.push_back({"touch after the last frame", late.encode(), "after the last frame"});
        late.touches = {{0, false, TouchPhase::Began, {}}};
        cases.push_back({"touch without points", late.encode(), "touch 0"});
    }
    {
        Replay many = oneFrame;
        many.touches = {{0, false, TouchPhase::Began, std::vector<engine::TouchPoint>(Replay::kMaxPointsPerTouch + 1)}};
        cases.push_back({"too many points", many.encode(), "touch 0"});
    }
    {
        // An id move of -2^63 (the largest varint): found by the fuzz target as an overflow.
        Replay one = oneFrame;
        one.touches = {{0, false, TouchPhase::Began, {{0, {0.f, 0.f}}}}};
        std::string bytes = one.encode();  // ends in id move, scale, x and y moves, a byte each
        bytes.replace(bytes.size() - 4, 1, std::string(9, '\xff') + '\x01');
        cases.push_back({"id move past any id", bytes, "touch 0"});
    }
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Replay::decode(c.bytes, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST(ReplayFormatTest, RandomGeneratorStateIsReadWithoutChangingIt) {
    srand48(1234);
    const auto state = Replay::randomGeneratorState();
    const long first = lrand48();
    Replay::setRandomGeneratorState(state);
    EXPECT_EQ(lrand48(), first);
    EXPECT_NE(Replay::hashData("a"), Replay::hashData("b"));
}

}  // namespace

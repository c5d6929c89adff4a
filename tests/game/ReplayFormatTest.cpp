// The replay format: what is written reads back the same (version 2 files too), frame steps of
// whole ticks cost a fraction of a byte, and malformed, oversized or hostile input (a
// decompression bomb included) is refused with a message instead of being run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "replay/FrameStepClock.h"
#include "replay/Replay.h"
#include "replay/ReplayDeflate.h"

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

// A file's parts: the magic and version (6 bytes), the body's size (varint), the zlib stream.
constexpr size_t kVersionEnd = 6;

std::string varint(uint64_t value) {
    std::string out;
    for (; value >= 0x80; value >>= 7) out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    out.push_back(static_cast<char>(value));
    return out;
}

// A version 3 file of `body`, saying it has `declared` bytes.
std::string fileOf(const std::string& body, size_t declared) {
    const std::string version{static_cast<char>(Replay::kVersion & 0xff), static_cast<char>(Replay::kVersion >> 8)};
    return "VRPL" + version + varint(declared) + ReplayDeflate::compress(body);
}
std::string fileOf(const std::string& body) { return fileOf(body, body.size()); }

// The inflated body of a file written by the encoder (version 3 on).
std::string bodyOf(const std::string& file) {
    size_t at = kVersionEnd;
    uint64_t size = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<uint8_t>(file.at(at++));
        size |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) break;
    }
    std::string error;
    const auto body = ReplayDeflate::inflate(std::string_view(file).substr(at), size, error);
    EXPECT_TRUE(body) << error;
    return body.value_or("");
}

// Two minutes of frames at `hertz` whose real lengths jitter by up to `jitter` seconds either
// way, as the desktop host's clock turns them into steps.
std::vector<float> jitteryHostSteps(double hertz, double jitter) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    FrameStepClock clock(0.25);
    std::vector<float> steps;
    for (int i = 0; i < static_cast<int>(120 * hertz); ++i) steps.push_back(clock.step(1 / hertz + offset(random)));
    return steps;
}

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

// Version 4's timing part: the sub-step, the offset either way and each touch's own time, also
// one before an earlier touch's (two fingers reported out of order) and one before the start.
TEST(ReplayFormatTest, TheSubStepTheOffsetAndTouchTimesReadBack) {
    for (int32_t offset : {0, -300, 150, Replay::kMaxOffsetMs}) {
        Replay replay = sampleReplay();
        replay.subStepTicks = 2;
        replay.offsetMs = offset;
        const int64_t times[] = {5, 40, 38, 9000, -2, 1'000'000};
        for (size_t i = 0; i < replay.touches.size(); ++i) replay.touches[i].timeTicks = times[i];
        std::string error;
        const auto read = Replay::decode(replay.encode(), error);
        ASSERT_TRUE(read) << error;
        EXPECT_TRUE(*read == replay) << offset;
        EXPECT_EQ(read->touches[2].timeTicks, 38);
    }
    Replay wild = sampleReplay();
    wild.offsetMs = Replay::kMaxOffsetMs + 1;
    std::string error;
    EXPECT_FALSE(Replay::decode(wild.encode(), error)) << "an offset past the bound is refused";
    EXPECT_NE(error.find("timing part"), std::string::npos) << error;
}

TEST(ReplayFormatTest, FilesOfEveryReadVersionReadTheSameGame) {
    // Written from sampleReplay() by the encoders of version 2 (steps as runs of raw floats,
    // no compression) and of version 3: replays kept on disks and by the server stay readable.
    for (const int version : {2, 3}) {
        std::ifstream in(VONARO_SOURCE_DIR "/tests/game/fixtures/sample-v" + std::to_string(version) + ".replay",
                         std::ios::binary);
        std::stringstream file;
        file << in.rdbuf();
        ASSERT_EQ(file.str().substr(4, 2), std::string({static_cast<char>(version), '\0'}));
        std::string error;
        const auto read = Replay::decode(file.str(), error);
        ASSERT_TRUE(read) << version << ": " << error;
        EXPECT_TRUE(*read == sampleReplay()) << version;
        // Written again, it is a version 3 file of the same game.
        const auto again = Replay::decode(read->encode(), error);
        ASSERT_TRUE(again) << error;
        EXPECT_TRUE(*again == *read) << version;
    }
}

TEST(ReplayFormatTest, JitteryHostStepsReadBackBitForBit) {
    Replay replay = sampleReplay();
    replay.frames = jitteryHostSteps(60, 0.002);
    // Mixed with steps that are no whole number of ticks, as a headless game's.
    replay.frames.insert(replay.frames.begin() + 100, 3, 1.f / 60);
    replay.frames.insert(replay.frames.begin() + 200, 0.0171f);
    std::string error;
    const auto read = Replay::decode(replay.encode(), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->frames.size(), replay.frames.size());
    for (size_t i = 0; i < replay.frames.size(); ++i)
        EXPECT_EQ(std::memcmp(&read->frames[i], &replay.frames[i], sizeof(float)), 0) << i;
}

TEST(ReplayFormatTest, FrameStepsCostAFractionOfAByteAFrame) {
    Replay empty = sampleReplay();
    empty.touches.clear();
    empty.frames.clear();
    const size_t none = empty.encode().size();
    struct Case {
        const char* name;
        std::vector<float> frames;
        double bytesPerFrame;  // at most, on top of a replay without frames
    };
    const Case cases[] = {
        {"fixed steps (one run)", std::vector<float>(100000, 1.f / 60), 0.001},
        {"60 Hz, 2 ms jitter", jitteryHostSteps(60, 0.002), 0.5},
        {"144 Hz, 1 ms jitter", jitteryHostSteps(144, 0.001), 0.5},
    };
    for (const Case& c : cases) {
        Replay replay = empty;
        replay.frames = c.frames;
        const size_t bytes = replay.encode().size() - none;
        EXPECT_LE(static_cast<double>(bytes), c.bytesPerFrame * static_cast<double>(c.frames.size()) + 8) << c.name;
    }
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

// The body starts with the hash (32) and the random state (6), then the row.
constexpr size_t kRowCountAt = 38;

TEST(ReplayFormatTest, MalformedReplaysAreRefusedSayingWhy) {
    const std::string good = sampleReplay().encode();
    const std::string goodBody = bodyOf(good);
    Replay oneFrame;
    oneFrame.songRow = {"1"};
    oneFrame.frames = {1.f / 60};
    // Row "1", then the frame count, a run of one raw step, the touch count 0, the sub-step 0
    // and the offset 0.
    const std::string small = bodyOf(oneFrame.encode());
    const size_t stepAt = small.size() - 7;  // the run's float
    oneFrame.frames = {0.5f};
    // Ends in count, 512 ticks (2 bytes), touch count, sub-step, offset.
    const std::string ticked = bodyOf(oneFrame.encode());
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::vector<Case> cases = {
        {"empty", "", "no replay header"},
        {"other magic", "XRPL" + good.substr(4), "no replay header"},
        {"version 1", good.substr(0, 4) + std::string("\x01\x00", 2) + good.substr(6), "version 1 is not read"},
        {"newer version", good.substr(0, 4) + std::string("\x05\x00", 2) + good.substr(6), "version 5 is not read"},
        {"bytes after the body", fileOf(goodBody + "x"), "bytes follow the last part"},
        {"too large", std::string(Replay::kMaxBytes + 1, 'V'), "larger than"},
        {"too many row fields", fileOf(goodBody.substr(0, kRowCountAt) + "\x7f"), "song row"},
        {"a step of more than 10 s in ticks",
         fileOf(ticked.substr(0, ticked.size() - 5) + varint((10 * 1024 + 1) << 1) + std::string(3, '\0')),
         "time step"},
    };
    for (float step : {std::nanf(""), std::numeric_limits<float>::infinity(), -0.01f, 11.f}) {
        std::string bytes = small;
        putFloat(bytes, stepAt, step);
        cases.push_back({"bad time step", fileOf(bytes), "time step"});
    }
    {
        std::string bytes = small;
        bytes[stepAt - 1] = 2 << 1 | 1;  // a run of two frames where one is counted
        cases.push_back({"run past the count", fileOf(bytes), "run of frames"});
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
        // Ends in id move, scale, x and y moves, a byte each, then sub-step, offset and time.
        std::string bytes = bodyOf(one.encode());
        bytes.replace(bytes.size() - 7, 1, std::string(9, '\xff') + '\x01');
        cases.push_back({"id move past any id", fileOf(bytes), "touch 0"});
    }
    // The compression stage: its size is bounded before anything is inflated.
    const std::string header("VRPL\x03\x00", kVersionEnd);
    cases.push_back({"body size above the bound",
                     header + varint(Replay::kMaxBytes + 1) + ReplayDeflate::compress(goodBody), "body's size"});
    cases.push_back({"body size no stream that short holds", fileOf(goodBody, Replay::kMaxBytes), "too short to hold"});
    cases.push_back({"decompression bomb", fileOf(std::string(Replay::kMaxBytes + 1, '\0'), Replay::kMaxBytes),
                     "holds more than its"});
    cases.push_back({"body shorter than its size", fileOf(goodBody, goodBody.size() + 1), "not"});
    {
        std::string bytes = fileOf(goodBody);
        bytes.back() = static_cast<char>(bytes.back() ^ 1);  // the stream's check
        cases.push_back({"damaged stream", bytes, "damaged"});
    }
    cases.push_back({"no stream at all", header + varint(goodBody.size()) + std::string(64, 'z'), "damaged"});
    cases.push_back({"bytes after the stream", fileOf(goodBody) + "x", "bytes follow the compressed body"});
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

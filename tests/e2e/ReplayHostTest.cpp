// End-to-end tests of recorded games: a game played by vonaro-headless leaves its replay in
// the data folder, and `--replay` runs it again to the same result line; a replay that was
// tampered with is refused or gives another result.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "replay/Replay.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

class ReplayHostTest : public ::testing::Test {
protected:
    HostRun run(std::vector<std::string> args) {
        std::vector<std::string> all{"--audio",     "null", "--resources", resourcesDir(), "--cache-dir", temp_ / "cache",
                                     "--data-dir", temp_ / "data/"};
        all.insert(all.end(), args.begin(), args.end());
        HostRun result = runHeadless(all);
        EXPECT_FALSE(result.timedOut) << result.transcript();
        return result;
    }

    // The replay files the games left, oldest first.
    std::vector<std::string> savedReplays() const {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(temp_ / "data/replays", error))
            files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string writeReplay(const Replay& replay) const {
        const std::string file = temp_ / "edited.replay";
        std::ofstream(file, std::ios::binary) << replay.encode();
        return file;
    }

    TempFolder temp_;
};

class RecordedSongTest : public ReplayHostTest, public ::testing::WithParamInterface<PackagedSong> {};

TEST_P(RecordedSongTest, AutoplayedGameReplaysToTheSameResultLine) {
    const HostRun played = run({"--play", GetParam().dataFile, "--autoplay", "--no-render"});
    ASSERT_EQ(played.exitCode, 0) << played.transcript();
    ASSERT_NE(played.resultLine(), "result: none") << played.transcript();
    const auto files = savedReplays();
    ASSERT_EQ(files.size(), 1u) << played.transcript();

    const HostRun watched = run({"--replay", files[0], "--no-render"});
    EXPECT_EQ(watched.exitCode, 0) << watched.transcript();
    EXPECT_EQ(watched.resultLine(), played.resultLine()) << watched.transcript();
    EXPECT_EQ(savedReplays().size(), 1u) << "watching saves no replay";
}

INSTANTIATE_TEST_SUITE_P(PackagedSongs, RecordedSongTest, ::testing::ValuesIn(packagedSongs()),
                         [](const auto& song) { return "song" + std::to_string(song.index); });

TEST_F(ReplayHostTest, EditedReplaysGiveAnotherResultOrAreRefused) {
    const PackagedSong song = packagedSongs().at(0);
    const HostRun played = run({"--play", song.dataFile, "--autoplay", "--no-render"});
    ASSERT_EQ(played.exitCode, 0) << played.transcript();
    const auto files = savedReplays();
    ASSERT_EQ(files.size(), 1u) << played.transcript();
    std::string error;
    const auto original = Replay::decode(readFile(files[0]), error);
    ASSERT_TRUE(original) << error;
    ASSERT_FALSE(original->touches.empty());

    Replay fewerTouches = *original;
    fewerTouches.touches.resize(fewerTouches.touches.size() / 2);
    const HostRun lessPlayed = run({"--replay", writeReplay(fewerTouches), "--no-render"});
    EXPECT_EQ(lessPlayed.exitCode, 0) << lessPlayed.transcript();
    EXPECT_NE(lessPlayed.resultLine(), played.resultLine()) << lessPlayed.transcript();

    Replay otherData = *original;
    otherData.dataHash[0] ^= 1;
    const HostRun refused = run({"--replay", writeReplay(otherData), "--no-render"});
    EXPECT_EQ(refused.exitCode, 2) << refused.transcript();
    EXPECT_NE(refused.err.find("differs from the recorded one"), std::string::npos) << refused.transcript();

    std::string truncated = original->encode();
    truncated.resize(truncated.size() - 1);
    const std::string file = temp_ / "truncated.replay";
    std::ofstream(file, std::ios::binary) << truncated;
    const HostRun hostile = run({"--replay", file, "--no-render"});
    EXPECT_EQ(hostile.exitCode, 2) << hostile.transcript();
    EXPECT_NE(hostile.err.find("refused"), std::string::npos) << hostile.transcript();
}

}  // namespace
}  // namespace e2e

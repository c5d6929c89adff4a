// The same game on every processor: the server re-simulates a phone's replay on its own
// processor, so a replay recorded by one build must be the same bytes as one recorded by a
// build for another processor, and each must play back on the other to the same result line.
// The other build is VONARO_OTHER_PROCESSOR_BUILD (scripts/test-arm64 gives the cross build the
// machine's own build); without one the check is skipped and says so.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

std::string otherHeadlessBinary() {
#ifdef VONARO_OTHER_PROCESSOR_BUILD
    return VONARO_OTHER_PROCESSOR_BUILD "/hosts/headless/vonaro-headless";
#else
    return "";
#endif
}

// One build's autoplayed game: its saved replay's bytes and its result line.
struct Recording {
    std::string replayFile;
    std::string replayBytes;
    std::string resultLine;
};

class CrossProcessorReplayTest : public ::testing::TestWithParam<PackagedSong> {
protected:
    void SetUp() override {
        if (otherHeadlessBinary().empty())
            GTEST_SKIP() << "no build for another processor to compare with (VONARO_OTHER_PROCESSOR_BUILD; "
                            "scripts/test-arm64 gives it)";
        ASSERT_TRUE(std::filesystem::exists(otherHeadlessBinary())) << otherHeadlessBinary();
    }

    HostRun run(const std::string& binary, const std::string& folder, std::vector<std::string> args) {
        std::vector<std::string> all{"--audio", "null", "--resources", resourcesDir(), "--no-render",
                                     "--cache-dir", temp_ / (folder + "/cache"), "--data-dir", temp_ / (folder + "/data/")};
        all.insert(all.end(), args.begin(), args.end());
        HostRun result = runProgram(binary, all, {}, 280);
        EXPECT_FALSE(result.timedOut) << binary << "\n" << result.transcript();
        return result;
    }

    Recording record(const std::string& binary, const std::string& folder) {
        const HostRun played = run(binary, folder, {"--play", GetParam().dataFile, "--autoplay"});
        EXPECT_EQ(played.exitCode, 0) << binary << "\n" << played.transcript();
        Recording recording{"", "", played.resultLine()};
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(temp_ / (folder + "/data/replays"), error))
            recording.replayFile = entry.path().string();
        if (!recording.replayFile.empty()) recording.replayBytes = readFile(recording.replayFile);
        return recording;
    }

    TempFolder temp_;
};

TEST_P(CrossProcessorReplayTest, ReplaysAreTheSameBytesAndPlayBackToTheSameResultOnTheOther) {
    const Recording own = record(headlessBinary(), "own");
    const Recording other = record(otherHeadlessBinary(), "other");
    ASSERT_FALSE(own.replayFile.empty()) << "this build saved no replay";
    ASSERT_FALSE(other.replayFile.empty()) << "the other build saved no replay";
    ASSERT_NE(own.resultLine, "") << "this build printed no result line";
    ASSERT_NE(own.resultLine, "result: none");

    EXPECT_EQ(own.resultLine, other.resultLine);
    EXPECT_EQ(own.replayBytes.size(), other.replayBytes.size());
    EXPECT_TRUE(own.replayBytes == other.replayBytes) << "the replays differ (" << own.replayFile << ", "
                                                      << other.replayFile << ")";

    const HostRun ownOnOther = run(otherHeadlessBinary(), "watch-own", {"--replay", own.replayFile});
    EXPECT_EQ(ownOnOther.exitCode, 0) << ownOnOther.transcript();
    EXPECT_EQ(ownOnOther.resultLine(), own.resultLine) << "this build's replay on the other build";
    const HostRun otherOnOwn = run(headlessBinary(), "watch-other", {"--replay", other.replayFile});
    EXPECT_EQ(otherOnOwn.exitCode, 0) << otherOnOwn.transcript();
    EXPECT_EQ(otherOnOwn.resultLine(), other.resultLine) << "the other build's replay on this build";
}

INSTANTIATE_TEST_SUITE_P(PackagedSongs, CrossProcessorReplayTest, ::testing::ValuesIn(packagedSongs()),
                         [](const auto& test) { return testName(test.param.dataFile); });

}  // namespace
}  // namespace e2e

// The host profile on the headless host: made on a first run in the data folder, a named one
// read, and a malformed one refused before the game starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"

namespace {

class HostProfileRunTest : public ::testing::Test {
protected:
    e2e::HostRun run(std::vector<std::string> args) {
        std::vector<std::string> all{"--audio",    "null", "--resources", e2e::resourcesDir(), "--cache-dir",
                                     temp_ / "cache", "--data-dir", temp_ / "data", "--no-render", "--seconds", "0.1",
                                     "--verbose"};
        all.insert(all.end(), args.begin(), args.end());
        e2e::HostRun result = e2e::runHeadless(all);
        EXPECT_FALSE(result.timedOut) << result.transcript();
        return result;
    }

    TempFolder temp_;
};

TEST_F(HostProfileRunTest, AFirstRunMakesTheProfileAndTheNextOneKeepsIt) {
    const std::string path = temp_ / "data/host-profile.txt";
    const e2e::HostRun first = run({});
    ASSERT_EQ(first.exitCode, 0) << first.transcript();
    EXPECT_TRUE(std::filesystem::exists(path)) << first.transcript();
    EXPECT_NE(first.err.find("host profile: created " + path), std::string::npos) << first.transcript();

    const e2e::HostRun second = run({});
    ASSERT_EQ(second.exitCode, 0) << second.transcript();
    EXPECT_EQ(second.err.find("host profile: created"), std::string::npos) << second.transcript();
}

TEST_F(HostProfileRunTest, ANamedProfileIsReadAndAMalformedOneStopsTheHost) {
    std::ofstream(temp_ / "mine.txt") << "uid = 31337\nnickname = Mika\n";
    const e2e::HostRun good = run({"--profile", temp_ / "mine.txt"});
    EXPECT_EQ(good.exitCode, 0) << good.transcript();
    EXPECT_NE(good.err.find("host profile: account 31337 \"Mika\""), std::string::npos) << good.transcript();

    std::ofstream(temp_ / "bad.txt") << "uid = 1\nconnect_after = soon\n";
    const e2e::HostRun bad = run({"--profile", temp_ / "bad.txt"});
    EXPECT_EQ(bad.exitCode, 2) << bad.transcript();
    EXPECT_NE(bad.err.find("bad.txt, line 2: connect_after:"), std::string::npos) << bad.transcript();
    EXPECT_EQ(bad.err.find("main menu"), std::string::npos) << "the game started anyway\n" << bad.transcript();
}

}  // namespace

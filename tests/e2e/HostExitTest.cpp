// The headless host ends without freeing what the system takes back, but only after what the
// run kept is on disk: a run against a real game server registers the player (user data) and
// plays a song to its end with the built-in player (a replay), and after the process is gone
// both files are whole: the user data ends with its check line and names an entry, and the
// replay plays back to the result line the run printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostAgainstServerTest.h"
#include "SongFiles.h"

namespace e2e {
namespace {

constexpr const char* kSong = "night_train.dat";

std::vector<std::string> replaysIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".replay") files.push_back(entry.path().string());
    return files;
}

using HostExitTest = HostAgainstServerTest;

TEST_F(HostExitTest, UserDataAndTheReplayOfARunAreWholeOnDiskAfterItsExit) {
    const HostRun played = run({"--play", kSong, "--autoplay"});
    ASSERT_EQ(played.exitCode, 0) << played.transcript();
    ASSERT_NE(played.resultLine().find("win=1"), std::string::npos) << played.transcript();

    const std::string userData = readFile(file("data/UserDefault.txt"));
    ASSERT_EQ(userData.rfind("vonaro-user-defaults 1\n", 0), 0u) << userData;
    const size_t end = userData.rfind("\nend ");
    ASSERT_NE(end, std::string::npos) << "the user data has no check line:\n" << userData;
    EXPECT_NE(userData.substr(end + 5, 2), "0 ") << "the registered player was not kept:\n" << userData;
    EXPECT_EQ(userData.back(), '\n') << userData;

    const std::vector<std::string> replays = replaysIn(file("data/replays"));
    ASSERT_EQ(replays.size(), 1u) << played.transcript();
    const HostRun watched = run({"--replay", replays.front()});
    ASSERT_EQ(watched.exitCode, 0) << watched.transcript();
    EXPECT_EQ(watched.resultLine(), played.resultLine()) << watched.transcript();
}

}  // namespace
}  // namespace e2e

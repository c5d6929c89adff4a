// The replay store: saves are written in the order given, off the caller's thread, and the
// readers see every one of them; the oldest beyond the kept number go; a writer that goes
// writes what it was still given first; a folder that cannot be written is logged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"
#include "replay/Replay.h"
#include "replay/ReplayStore.h"
#include "replay/ReplayStoreWriter.h"
#include "support/GameTestFixture.h"

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A replay told apart from the others by its song id and its length.
Replay replayNumber(int n) {
    Replay replay;
    replay.songRow = {"song" + std::to_string(n), "Song", "a.mp3", "a.dat"};
    replay.frames.assign(size_t(100 * n), 1.f / 60);
    return replay;
}

class ReplayStoreTest : public GameTestFixture {};

TEST_F(ReplayStoreTest, SavesGivenAtOnceAreAllWrittenInOrderAndTheOldestBeyondTheKeptGo) {
    struct Case {
        int kept, saves;
    };
    for (const Case c : {Case{3, 5}, Case{20, 4}, Case{1, 3}}) {
        SCOPED_TRACE("kept " + std::to_string(c.kept) + ", saves " + std::to_string(c.saves));
        std::filesystem::remove_all(engine::Settings::instance().dataDir() + ReplayStore::kFolder);
        engine::UserDefault::instance().setIntegerForKey(ReplayStore::kKeptKey, c.kept);
        for (int n = 1; n <= c.saves; ++n) ReplayStore::save(replayNumber(n));
        const std::vector<std::string> files = ReplayStore::files();
        const int first = std::max(1, c.saves - c.kept + 1);
        ASSERT_EQ(files.size(), size_t(c.saves - first + 1));
        for (int n = first; n <= c.saves; ++n) {
            const std::string& file = files[size_t(n - first)];
            char name[32];
            std::snprintf(name, sizeof name, "%010d.replay", n);
            EXPECT_EQ(std::filesystem::path(file).filename().string(), name);
            EXPECT_EQ(readWhole(file), replayNumber(n).encode()) << file;
        }
    }
}

TEST_F(ReplayStoreTest, NoneKeptWritesNothing) {
    engine::UserDefault::instance().setIntegerForKey(ReplayStore::kKeptKey, 0);
    ReplayStore::save(replayNumber(1));
    ReplayStore::flush();
    EXPECT_FALSE(std::filesystem::exists(engine::Settings::instance().dataDir() + ReplayStore::kFolder));
}

TEST_F(ReplayStoreTest, AReplayThatCannotBeWrittenIsLogged) {
    // The data folder's "replays" is a file, so no replay file can be made in it.
    const std::string blocked = engine::Settings::instance().dataDir() + "replays";
    std::ofstream(blocked) << "not a folder";
    ReplayStore::save(replayNumber(1));
    ReplayStore::flush();
    EXPECT_TRUE(logContains("ReplayStore: the replay cannot be written to \"" + blocked + "/0000000001.replay\""));
    EXPECT_TRUE(ReplayStore::files().empty());
}

// A writer let go runs every save it was given, in order, before it goes; its first save is
// held until the others are queued.
TEST(ReplayStoreWriterTest, AWriterThatGoesRunsWhatItWasGivenFirst) {
    std::vector<int> ran;
    std::promise<void> release;
    {
        ReplayStoreWriter writer;
        std::shared_future<void> released = release.get_future().share();
        writer.post([&ran, released] {
            released.wait();
            ran.push_back(0);
        });
        for (int n = 1; n < 50; ++n) writer.post([&ran, n] { ran.push_back(n); });
        release.set_value();
    }
    ASSERT_EQ(ran.size(), 50u);
    for (int n = 0; n < 50; ++n) EXPECT_EQ(ran[size_t(n)], n);
}

}  // namespace

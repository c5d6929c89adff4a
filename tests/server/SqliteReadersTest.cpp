// SQLite's reader connections under more threads than readers: every read is answered (a
// lease waits for a returned reader and is woken), none shares a connection with another,
// and reads see each write once it has returned.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "SqliteStorage.h"
#include "support/TempFolder.h"

namespace servertest {
namespace {

using vonaro::server::Grade;
using vonaro::server::Registration;
using vonaro::server::SqliteStorage;

TEST(SqliteReadersTest, MoreThreadsThanReadersAllReadWhileGradesAreSaved) {
    TempFolder folder;
    SqliteStorage storage(folder / "readers.sqlite3", 2);
    const auto id = storage.createPlayer(Registration{1, "reader", "", 0}, "", 0);
    ASSERT_TRUE(id);
    constexpr int kThreads = 8;
    constexpr int kReads = 300;
    constexpr int kSaves = 50;
    std::atomic<int> wrong{0};
    std::atomic<int64_t> savedGames{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        Grade grade;
        grade.songId = "1";
        grade.score = 10;
        for (int i = 0; i < kSaves; ++i) {
            if (storage.saveGrade(*id, grade, 1)) savedGames.fetch_add(1);
        }
    });
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            int64_t seen = 0;
            for (int i = 0; i < kReads; ++i) {
                const int64_t before = savedGames.load();
                const auto player = storage.player(*id, 1);
                // A read after a save returned sees it, and games never go back.
                if (!player || player->nickname != "reader" || player->games < before || player->games < seen) {
                    wrong.fetch_add(1);
                }
                if (player) seen = player->games;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(storage.player(*id, 1)->games, kSaves);
}

}  // namespace
}  // namespace servertest

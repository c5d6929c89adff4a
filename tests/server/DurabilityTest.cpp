// What the server keeps across a restart and a kill, and how it starts and refuses to.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PostgresConnection.h"
#include "ServerFixture.h"
#include "SqliteConnection.h"
#include "Storage.h"

namespace servertest {
namespace {

using DurabilityTest = BackendServerFixture;
INSTANTIATE_TEST_SUITE_P(, DurabilityTest, allBackends(), backendName);

TEST_P(DurabilityTest, RestartKeepsPlayersAndGrades) {
    const std::string uid = api().registerPlayer(4001, "stays");
    ASSERT_EQ(api().saveGrade(uid, "2", 777, 12, 1, 0, 1, 2), 200);
    const Rows songsBefore = songs(uid);
    const Rows infoBefore = userInfo(uid);
    restart();
    EXPECT_EQ(songs(uid), songsBefore);
    // The avatar address names the new port; everything else is as it was.
    Rows infoAfter = userInfo(uid);
    ASSERT_EQ(infoAfter.size(), 1u);
    infoAfter[0][5] = infoBefore[0][5];
    EXPECT_EQ(infoAfter, infoBefore);
    EXPECT_EQ(api().registerPlayer(4001, "stays"), uid);
}

// Several players save grades at once; the server is killed with SIGKILL while saves are in
// flight. Every save that was answered 200 must be there after a restart.
TEST_P(DurabilityTest, NoAnsweredSaveIsLostWhenTheServerIsKilled) {
    constexpr int kSavers = 4;
    constexpr int kAnsweredBeforeKill = 15;
    std::vector<std::string> uids;
    for (int i = 0; i < kSavers; ++i) uids.push_back(api().registerPlayer(4100 + i, "saver"));

    std::vector<int> answered(kSavers, 0);
    std::vector<int64_t> answeredScore(kSavers, 0);
    std::mutex mutex;
    std::condition_variable progress;
    std::vector<std::thread> savers;
    for (int i = 0; i < kSavers; ++i) {
        savers.emplace_back([&, i] {
            // Each save's score is its number, so the total tells which saves arrived.
            for (int n = 1; n <= 100000; ++n) {
                if (api().saveGrade(uids[static_cast<size_t>(i)], "1", n, 1, 0, 3, 3, 3) != 200) return;
                std::lock_guard<std::mutex> lock(mutex);
                answered[static_cast<size_t>(i)] = n;
                answeredScore[static_cast<size_t>(i)] += n;
                progress.notify_all();
            }
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        progress.wait(lock, [&] {
            for (const int n : answered) {
                if (n < kAnsweredBeforeKill) return false;
            }
            return true;
        });
    }
    server().kill();
    for (auto& saver : savers) saver.join();

    start();
    for (int i = 0; i < kSavers; ++i) {
        const auto index = static_cast<size_t>(i);
        const Rows info = userInfo(uids[index]);
        ASSERT_EQ(info.size(), 1u);
        const int64_t games = std::stoll(info[0][6]);
        const int64_t total = std::stoll(info[0][8]);
        // A save in flight at the kill may or may not have been kept; none answered is lost.
        EXPECT_TRUE(games == answered[index] || games == answered[index] + 1) << "saver " << i;
        const int64_t inFlight = answered[index] + 1;
        EXPECT_TRUE(total == answeredScore[index] || total == answeredScore[index] + inFlight) << "saver " << i;
        const Rows rows = songs(uids[index]);
        EXPECT_GE(std::stoll(rows[0][5]), answered[index]);
    }
}

// A database written by a newer server is refused at start, with a message that says so.
TEST_P(DurabilityTest, ANewerSchemaIsRefusedWithAClearError) {
    ASSERT_EQ(server().stop(), 0);
    const std::string raise =
        "UPDATE schema_version SET version = " + std::to_string(vonaro::server::kSchemaVersion + 1);
    if (cluster_ != nullptr) {
        vonaro::server::PostgresConnection(cluster_->url()).execute(raise.c_str());
    } else {
        vonaro::server::SqliteConnection(data_ / "vonaro.sqlite3").execute(raise.c_str());
    }
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", data_.path()};
    const std::vector<std::string> db = databaseArgs();
    args.insert(args.end(), db.begin(), db.end());
    std::string err;
    EXPECT_NE(runServerToEnd(args, err), 0);
    const std::string says = "schema version " + std::to_string(vonaro::server::kSchemaVersion + 1) +
                             ", newer than this server's " + std::to_string(vonaro::server::kSchemaVersion);
    EXPECT_NE(err.find(says), std::string::npos) << err;
}

TEST(ServerStartTest, APortInUseIsAClearErrorAndANonZeroExit) {
    TempFolder first;
    TempFolder second;
    ServerProcess running(first.path());
    ASSERT_TRUE(running.ready());
    std::string err;
    const int status = runServerToEnd(
        {"--listen", "127.0.0.1:" + std::to_string(running.port()), "--data-dir", second.path()}, err);
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("cannot listen on 127.0.0.1:" + std::to_string(running.port())), std::string::npos) << err;
}

TEST(ServerStartTest, HelpAndBadArguments) {
    std::string err;
    EXPECT_EQ(runServerToEnd({"--help"}, err), 0);
    EXPECT_NE(runServerToEnd({"--threads", "0"}, err), 0);
    EXPECT_NE(err.find("--threads"), std::string::npos) << err;
    EXPECT_NE(runServerToEnd({"--listen", "nohost"}, err), 0);
    EXPECT_NE(runServerToEnd({"--bogus"}, err), 0);
    EXPECT_NE(err.find("unknown argument --bogus"), std::string::npos) << err;
    TempFolder empty;
    EXPECT_NE(runServerToEnd({"--listen", "127.0.0.1:0", "--data-dir", empty.path(), "--content", empty.path()}, err), 0);
    EXPECT_NE(err.find("no songs"), std::string::npos) << err;
}

}  // namespace
}  // namespace servertest

// One server to a SQLite database, and the backup and restore commands: a second server on
// the same database refuses to start naming the first; a backup taken while grades are being
// saved is one consistent moment that a restore puts back and a server serves; a restore is
// refused while a server runs and for a file that is not a game database, leaving the
// database as it was.

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "PostgresCluster.h"
#include "ServerFixture.h"
#include "SqliteConnection.h"

namespace servertest {
namespace {

using DatabaseCommandsTest = ServerFixture;

std::string serverAddress(const ServerProcess& process) { return "127.0.0.1:" + std::to_string(process.port()); }

TEST_F(DatabaseCommandsTest, ASecondServerOnTheSameDatabaseRefusesToStartNamingTheFirst) {
    std::string err;
    EXPECT_EQ(runServerToEnd({"--listen", "127.0.0.1:0", "--data-dir", data_.path()}, err), 1) << err;
    EXPECT_NE(err.find("is in use by another vonaro-server"), std::string::npos) << err;
    EXPECT_NE(err.find("listening on " + serverAddress(server())), std::string::npos) << err;
    // The first goes on answering, and once it has stopped the database is free again.
    const std::string uid = api().registerPlayer(5001, "first");
    EXPECT_FALSE(userInfo(uid).empty());
    restart();
    EXPECT_FALSE(userInfo(uid).empty());
}

TEST_F(DatabaseCommandsTest, ABackupTakenDuringSavesRestoresToAServerThatServesIt) {
    const std::string uid = api().registerPlayer(5002, "saved");
    ASSERT_EQ(api().saveGrade(uid, "1", 4321, 20, 2, 1, 1, 1), 200);
    const Rows before = songs(uid);
    std::atomic<bool> saving{true};
    const std::string other = api().registerPlayer(5003, "busy");
    std::thread saver([&] {
        for (int n = 1; saving; ++n) api().saveGrade(other, "2", n, 1, 0, 3, 3, 3);
    });
    const std::string copy = data_ / "copy.sqlite3";
    std::string err;
    const int status = runServerToEnd({"backup", copy, "--data-dir", data_.path()}, err);
    saving = false;
    saver.join();
    ASSERT_EQ(status, 0) << err;
    {
        vonaro::server::SqliteConnection check(copy);
        auto integrity = check.query("PRAGMA integrity_check");
        ASSERT_TRUE(integrity.step());
        EXPECT_EQ(integrity.text(0), "ok");
    }

    TempFolder restored;
    ASSERT_EQ(runServerToEnd({"restore", copy, "--data-dir", restored.path()}, err), 0) << err;
    ServerProcess second(restored.path());
    ASSERT_TRUE(second.ready()) << second.log();
    const ApiClient secondApi(second.port());
    EXPECT_EQ(secondApi.rows({{"api", "HTTP_QUERY_USER_SONGS"}, {"uid", uid}}), before);
    EXPECT_EQ(secondApi.registerPlayer(5002, "saved"), uid) << "the restored player keeps the game id";
}

TEST_F(DatabaseCommandsTest, ARestoreIsRefusedWhileAServerRunsOrForAFileThatIsNoGameDatabase) {
    const std::string uid = api().registerPlayer(5004, "kept");
    const std::string copy = data_ / "copy.sqlite3";
    std::string err;
    ASSERT_EQ(runServerToEnd({"backup", copy, "--data-dir", data_.path()}, err), 0) << err;
    EXPECT_EQ(runServerToEnd({"restore", copy, "--data-dir", data_.path()}, err), 1);
    EXPECT_NE(err.find("is in use by another vonaro-server"), std::string::npos) << err;

    ASSERT_EQ(server().stop(), 0);
    const std::string notes = data_ / "notes.txt";
    std::ofstream(notes) << "not a database\n";
    for (const std::string& bad : {notes, std::string(data_ / "missing.sqlite3")}) {
        EXPECT_EQ(runServerToEnd({"restore", bad, "--data-dir", data_.path()}, err), 1) << bad;
        EXPECT_NE(err.find(bad), std::string::npos) << err;
    }
    EXPECT_EQ(runServerToEnd({"restore", copy, "--db", "postgresql://nobody@127.0.0.1/none"}, err), 2);
    EXPECT_NE(err.find("pg_dump"), std::string::npos) << err;
    start();
    EXPECT_FALSE(userInfo(uid).empty()) << "the refused restores left the database as it was";
}

// Today's board and the all-time board, as the game asks for them.
Rows boards(const ApiClient& client) {
    Rows all;
    for (const char* column : {"today_score", "total_score"}) {
        const Rows rank = client.rows({{"api", "HTTP_GET_RANK"}, {"colName", column}});
        all.insert(all.end(), rank.begin(), rank.end());
    }
    return all;
}

// The PostgreSQL recipe of docs/server.md: pg_dump of a database in use, pg_restore into a
// new cluster, and a server there answers the same boards and players.
TEST(PostgresBackupTest, ADumpRestoredIntoANewClusterServesTheSameBoards) {
    if (PostgresCluster::binDir().empty()) GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup --test installs it)";
    TempFolder work;
    const std::string dump = work / "vonaro.dump";
    Rows before;
    {
        PostgresCluster first;
        ASSERT_TRUE(first.running()) << first.error();
        ServerProcess server(work / "first", {"--db", first.url(), "--no-require-replay"});
        ASSERT_TRUE(server.ready()) << server.log();
        const ApiClient client(server.port());
        std::vector<std::string> uids;
        for (int i = 0; i < 3; ++i) {
            uids.push_back(client.registerPlayer(6001 + i, "p" + std::to_string(i)));
            ASSERT_EQ(client.saveGrade(uids.back(), "1", 1000 * (i + 1), 10, 1, 1, 1, 1), 200);
        }
        ASSERT_EQ(client.saveGrade(uids[0], "2", 700, 5, 0, 2, 2, 2), 200);
        before = boards(client);
        ASSERT_FALSE(before.empty());
        const std::string command = PostgresCluster::binDir() + "/pg_dump -Fc -f '" + dump + "' '" + first.url() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    PostgresCluster second;
    ASSERT_TRUE(second.running()) << second.error();
    const std::string restore =
        PostgresCluster::binDir() + "/pg_restore --no-owner -d '" + second.url() + "' '" + dump + "'";
    ASSERT_EQ(std::system(restore.c_str()), 0) << restore;
    ServerProcess server(work / "second", {"--db", second.url(), "--no-require-replay"});
    ASSERT_TRUE(server.ready()) << server.log();
    const ApiClient client(server.port());
    EXPECT_EQ(boards(client), before);
    EXPECT_EQ(client.rows({{"api", "HTTP_GET_RANK"}, {"colName", "total_score"}}).front().at(1), "p2");
}

}  // namespace
}  // namespace servertest

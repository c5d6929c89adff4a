// One server to a SQLite database, and the backup and restore commands: a second server on
// the same database refuses to start naming the first; a backup taken while grades are being
// saved is one consistent moment that a restore puts back and a server serves; a restore is
// refused while a server runs and for a file that is not a game database, leaving the
// database as it was.

#include <atomic>
#include <fstream>
#include <thread>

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

}  // namespace
}  // namespace servertest

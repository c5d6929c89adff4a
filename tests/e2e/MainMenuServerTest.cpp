// The main menu end to end: vonaro-headless with the desktop host profile against the real
// vonaro-server. A first launch registers the player and shows nickname, score and avatar; a
// host that never connects gets the retry dialog after 10 s and retry waits again; --play
// enters the song only once the player is registered, so the grade saved is that player's,
// and the profile kept in --data-dir is the same player on the next run.

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "DumpFiles.h"
#include "HeadlessProcess.h"
#include "HostAgainstServerTest.h"
#include "ServerProcess.h"
#include "SongFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr int kMainMenu = 1;

class MainMenuServerTest : public HostAgainstServerTest {
protected:
    // The player's row as the dump at `path` has it.
    static std::vector<std::string> userRow(const json& dump) {
        const json& table = dump["tables"]["UserInfo::userInfo"];
        if (!table.is_array() || table.empty()) return {};
        return table[0].get<std::vector<std::string>>();
    }
};

TEST_F(MainMenuServerTest, AFirstLaunchRegistersThePlayerAndShowsNicknameScoreAndAvatar) {
    const HostRun host = run({"--seconds", "3", "--dump", "2.5:" + file("menu.json")});
    ASSERT_EQ(host.exitCode, 0) << host.transcript();
    const json menu = readDump(file("menu.json"));
    ASSERT_FALSE(menu.is_null()) << host.transcript();
    EXPECT_EQ(menu["screen"], kMainMenu);
    const std::vector<std::string> row = userRow(menu);
    ASSERT_GT(row.size(), 8u) << menu["tables"].dump();
    EXPECT_FALSE(row[0].empty()) << "the server gave the player an id";
    const json nickname = findNode(menu["scene"], [&](const json& n) { return n.value("text", "") == row[2]; });
    EXPECT_FALSE(nickname.is_null()) << "the nickname " << row[2] << " is on the screen";
    const json score = findNode(menu["scene"], [&](const json& n) { return n.value("text", "") == row[8]; });
    EXPECT_FALSE(score.is_null()) << "the score " << row[8] << " is on the screen";
    EXPECT_TRUE(hasClass(menu["scene"], "MyLazyImageView")) << "the avatar replaced the head frame";
    EXPECT_EQ(menu["values"]["NetDatas::retValue"], 0);
}

TEST_F(MainMenuServerTest, AHostThatNeverConnectsShowsTheDialogAfterTenSecondsAndRetryWaitsAgain) {
    std::ofstream(file("profile.txt")) << "uid = 31337\nnickname = Nobody\nconnect_after = never\n";
    // Retry, the dialog's left button, at design (300, 200).
    std::ofstream(file("retry.txt")) << "11.5 began 0 300 200\n11.55 ended 0 300 200\n";
    const HostRun host = run({"--profile", file("profile.txt"), "--touches", file("retry.txt"), "--seconds", "12",
                              "--dump", "10.5:" + file("waiting.json"), "--dump", "11.4:" + file("dialog.json"),
                              "--dump", "11.8:" + file("retried.json")});
    ASSERT_EQ(host.exitCode, 0) << host.transcript();
    EXPECT_FALSE(hasClass(readDump(file("waiting.json"))["scene"], "MyDialog")) << "ten polls fit in the wait";
    const json dialog = readDump(file("dialog.json"));
    EXPECT_TRUE(hasClass(dialog["scene"], "MyDialog"));
    EXPECT_TRUE(userRow(dialog).empty()) << "nothing was registered";
    EXPECT_FALSE(hasClass(readDump(file("retried.json"))["scene"], "MyDialog")) << "retry waits again";
}

// Counts the request client's answers in a run's log: one line per answer polled.
size_t answersIn(const HostRun& host) {
    size_t count = 0;
    const std::string line = "==========thread end ============";
    for (size_t at = host.err.find(line); at != std::string::npos; at = host.err.find(line, at + 1)) ++count;
    return count;
}

TEST_F(MainMenuServerTest, ReturningFromTheChooserSendsNoRequestAndButtonsWaitForTheChain) {
    // A tap on start while the chain still runs (0.5 s) is ignored; after it (2.5 s) the start
    // button asks for the songs and opens the chooser, whose back button (760, 440) returns.
    std::ofstream(file("taps.txt")) << "0.5 began 0 390 200\n0.55 ended 0 390 200\n"
                                    << "2.5 began 0 390 200\n2.55 ended 0 390 200\n"
                                    << "3.5 began 0 760 440\n3.55 ended 0 760 440\n";
    const HostRun host = run({"--touches", file("taps.txt"), "--seconds", "6", "--dump", "1.0:" + file("early.json"),
                              "--dump", "3.2:" + file("chooser.json"), "--dump", "5.5:" + file("back.json")});
    ASSERT_EQ(host.exitCode, 0) << host.transcript();
    EXPECT_EQ(readDump(file("early.json"))["screen"], kMainMenu) << "the early tap did nothing";
    EXPECT_EQ(readDump(file("chooser.json"))["screen"], 2);
    const json back = readDump(file("back.json"));
    EXPECT_EQ(back["screen"], kMainMenu);
    const std::vector<std::string> row = userRow(back);
    ASSERT_GT(row.size(), 2u);
    EXPECT_FALSE(findNode(back["scene"], [&](const json& n) { return n.value("text", "") == row[2]; }).is_null())
        << "the user row is shown from the table";
    EXPECT_EQ(answersIn(host), 5u) << "the four of the chain and the songs, nothing after the return\n"
                                   << host.transcript();
}

// Stands in front of the real server and passes every request on, except the first display
// texts request: for that one the server seems stopped (the connection closes unanswered).
class StoppingOnceProxy {
public:
    explicit StoppingOnceProxy(const std::string& serverBase)
        : port_(std::stoi(serverBase.substr(serverBase.rfind(':') + 1))) {}
    [[nodiscard]] std::string url() const { return proxy_.url(""); }

private:
    testsupport::Reply forward(const testsupport::RecordedRequest& request) {
        if (request.body.find("HTTP_GET_SYS_DATA") != std::string::npos && !stopped_.exchange(true))
            return testsupport::Reply::drop();
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(60, 0);
        const auto answer = client.Post(request.target, request.body, "application/x-www-form-urlencoded");
        if (!answer) return testsupport::Reply::drop();
        return testsupport::Reply::answer(answer->status, answer->body);
    }

    int port_;
    std::atomic<bool> stopped_{false};
    testsupport::LocalHttpServer proxy_{[this](const testsupport::RecordedRequest& r) { return forward(r); }};
};

TEST_F(MainMenuServerTest, TheServerGoneDuringTheChainShowsTheDialogAndRetryFinishesTheChain) {
    StoppingOnceProxy proxy(server->base());
    // Retry, the dialog's left button, at design (300, 200), once the server is back.
    std::ofstream(file("retry.txt")) << "3.0 began 0 300 200\n3.05 ended 0 300 200\n";
    std::vector<std::string> args{"--touches", file("retry.txt"), "--seconds", "6", "--dump", "2.5:" + file("failed.json"),
                                  "--dump", "5.5:" + file("done.json"), "--server", proxy.url()};
    const HostRun host = run(args);
    ASSERT_EQ(host.exitCode, 0) << host.transcript();
    const json failed = readDump(file("failed.json"));
    EXPECT_TRUE(hasClass(failed["scene"], "MyDialog")) << host.transcript();
    EXPECT_EQ(failed["values"]["NetDatas::retValue"], -1);
    EXPECT_TRUE(userRow(failed).empty());
    const json done = readDump(file("done.json"));
    EXPECT_FALSE(hasClass(done["scene"], "MyDialog"));
    const std::vector<std::string> row = userRow(done);
    ASSERT_GT(row.size(), 2u) << host.transcript();
    EXPECT_FALSE(findNode(done["scene"], [&](const json& n) { return n.value("text", "") == row[2]; }).is_null())
        << "the chain ran again from the probe and the user row is shown";
}

TEST_F(MainMenuServerTest, PlayEntersTheSongAfterRegistrationAndTheGradeIsThatPlayers) {
    const PackagedSong song = packagedSongs().front();
    const HostRun game = run({"--play", song.dataFile, "--autoplay"});
    ASSERT_EQ(game.exitCode, 0) << game.transcript();
    ASSERT_NE(game.resultLine().find("win=1"), std::string::npos) << game.transcript();

    // The next launch with the same data folder is the same player, with the game's score.
    const HostRun next = run({"--seconds", "3", "--dump", "2.5:" + file("after.json")});
    ASSERT_EQ(next.exitCode, 0) << next.transcript();
    const std::vector<std::string> row = userRow(readDump(file("after.json")));
    ASSERT_GT(row.size(), 8u) << next.transcript();
    const std::string line = game.resultLine();
    const size_t from = line.find("score=") + 6;
    EXPECT_EQ(row[8], line.substr(from, line.find(' ', from) - from)) << "the saved grade is this player's total";
}

}  // namespace
}  // namespace e2e

// The game's request client against the real vonaro-server, started on 127.0.0.1 with a free
// port and a fresh data folder: the start-up chain, the player's songs around a saved grade,
// the rankings and the friend list, each answer parsed into the tables the screens read.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/platform/Settings.h"
#include "ground/GlobalData.h"
#include "net/MyHttpUtils.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "server/ServerProcess.h"
#include "support/TempFolder.h"
#include "support/TestPlayers.h"
#include "tests/net/RequestTestFixture.h"

namespace {

const std::string kAwkwardName = "A&B =+%\xE4\xB8\xAD";  // "A&B =+%中"
constexpr long long kHostId = 1001;

bool isWholeNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

class RealServerTest : public RequestTestFixture {
protected:
    void SetUp() override {
#ifndef VONARO_SERVER_BINARY
        GTEST_SKIP() << "built without the game server";
#else
        setUp = true;
        RequestTestFixture::SetUp();
        server = std::make_unique<servertest::ServerProcess>(serverData.path(), std::vector<std::string>{"--no-require-replay"});
        ASSERT_TRUE(server->ready()) << server->output() << server->log();
        engine::Settings::instance().setServerBase("http://127.0.0.1:" + std::to_string(server->port()));
        // As the main menu does first: learn the text to cut from every later answer.
        RequestCatalog::prepareProbe();
        roundTrip();
        ASSERT_EQ(layer->retValueSeen, 0) << server->log();
#endif
    }
    void TearDown() override {
        if (!setUp) return;
        RequestTestFixture::TearDown();
        server.reset();
    }

    // Registers a host account and returns its game server id, as the main menu does.
    std::string registerPlayer(long long hostId, const std::string& nickname) {
        RequestCatalog::prepareUserId(hostId, nickname, "", 10, TestPlayers::keyFor(hostId));
        UserInfo::userInfo.clear();
        roundTrip();
        EXPECT_EQ(layer->retValueSeen, 0) << server->log();
        return players.registered(hostId);
    }
    void requestSongs(const std::string& uid) {
        players.actAs(uid);
        RequestCatalog::prepareUserSongs(uid);
        MyHttpUtils::songDatas.clear();
        roundTrip();
        ASSERT_EQ(layer->retValueSeen, 0) << server->log();
    }
    void saveGrade(const std::string& uid, const std::string& songId, long long score) {
        players.actAs(uid);
        RequestCatalog::prepareSaveGrade({uid, songId, score, 10, 2, 1, 2, 1, "", ""});
        roundTrip();
        ASSERT_EQ(layer->retValueSeen, 0) << server->log();
    }

    TestPlayers players;
    bool setUp = false;
    TempFolder serverData;
    std::unique_ptr<servertest::ServerProcess> server;
};

TEST_F(RealServerTest, StartUpChainLearnsTheProbeTextLoadsTheTextsAndRegistersThePlayer) {
    EXPECT_FALSE(GlobalData::emptyStr.empty()) << "the server's tail";

    RequestCatalog::prepareSysData();
    roundTrip();
    ASSERT_GE(GlobalData::zh_cn.size(), 31u);
    for (int number : {0, 1, 6, 7, 14, 15, 19, 20, 23, 29, 30})
        EXPECT_FALSE(GlobalData::text(number).empty()) << number;
    EXPECT_EQ(GlobalData::zh_cn.back()[1].find(GlobalData::emptyStr), std::string::npos) << "the tail was not cut";

    const std::string uid = registerPlayer(kHostId, kAwkwardName);
    ASSERT_TRUE(isWholeNumber(uid)) << '"' << uid << '"';
    EXPECT_EQ(UserInfo::userInfo, (StringTable{{uid}}));

    RequestCatalog::prepareUserInfo(uid);
    UserInfo::userInfo.clear();
    roundTrip();
    ASSERT_EQ(UserInfo::userInfo.size(), 1u);
    const auto& row = UserInfo::userInfo[0];
    ASSERT_GE(row.size(), 9u);
    EXPECT_EQ(row[0], uid);
    EXPECT_EQ(row[1], std::to_string(kHostId));
    EXPECT_EQ(row[2], kAwkwardName) << "the nickname arrived changed";
    EXPECT_FALSE(row[5].empty()) << "no avatar address";
    EXPECT_EQ(row[8], "0");

    EXPECT_EQ(registerPlayer(kHostId, "renamed"), uid) << "a known host account keeps its id";
}

TEST_F(RealServerTest, SongsShowEveryCatalogueSongAndTheBestsOfASavedGrade) {
    const std::string uid = registerPlayer(kHostId, "player");
    requestSongs(uid);
    const StringTable before = MyHttpUtils::songDatas;
    int packaged = 0;
    for (const auto& song : before) {
        ASSERT_EQ(song.size(), 12u);
        EXPECT_EQ((std::vector<std::string>(song.begin() + 5, song.begin() + 11)),
                  (std::vector<std::string>{"-1", "-1", "-1", "3", "3", "3"}))
            << song[1];
        packaged += song[11] == "5";
    }
    EXPECT_GE(packaged, 1);
    EXPECT_GE(static_cast<int>(before.size()) - packaged, 2) << "songs only the server has";

    const std::string songId = before[0][0];
    saveGrade(uid, songId, 5000);
    requestSongs(uid);
    ASSERT_EQ(MyHttpUtils::songDatas.size(), before.size());
    const auto& played = MyHttpUtils::songDatas[0];
    EXPECT_EQ(played[0], songId);
    EXPECT_EQ((std::vector<std::string>(played.begin() + 5, played.begin() + 11)),
              (std::vector<std::string>{"5000", "10", "2", "1", "2", "1"}));
    EXPECT_EQ(MyHttpUtils::songDatas[1], before[1]) << "another song changed";
}

TEST_F(RealServerTest, RankingsRankTiesAlikeAndFlagThePlayersOwnRow) {
    const std::string second = registerPlayer(2002, "second");
    const std::string third = registerPlayer(2003, "third");
    const std::string me = registerPlayer(2001, "me");
    requestSongs(me);
    const std::string songId = MyHttpUtils::songDatas.at(0).at(0);
    saveGrade(second, songId, 700);
    saveGrade(third, songId, 700);
    saveGrade(me, songId, 900);

    const StringTable expected{{me, "me", "900", "1", "1"}, {second, "second", "700", "2", "0"},
                               {third, "third", "700", "2", "0"}};
    RequestCatalog::prepareTodayRank();
    roundTrip();
    EXPECT_EQ(MyHttpUtils::todayDatas, expected);
    RequestCatalog::prepareTotalRank();
    roundTrip();
    EXPECT_EQ(MyHttpUtils::totalDatas, expected);
}

TEST_F(RealServerTest, FriendListHasARowForEveryRegisteredIdGivenAndNothingForNone) {
    const std::string friendA = registerPlayer(3001, "a");
    const std::string friendB = registerPlayer(3002, "b");
    registerPlayer(3000, "me");

    RequestCatalog::prepareFriendListFirstPage("3002|999999|3001");
    roundTrip();
    ASSERT_EQ(MyHttpUtils::friendListDatas.size(), 2u);
    EXPECT_EQ(MyHttpUtils::friendListDatas[0][0], friendB);
    EXPECT_EQ(MyHttpUtils::friendListDatas[0][2], "b");
    EXPECT_EQ(MyHttpUtils::friendListDatas[1][0], friendA);

    RequestCatalog::prepareFriendList("");
    roundTrip();
    EXPECT_EQ(layer->retValueSeen, 0) << server->log();
    EXPECT_EQ(MyHttpUtils::friendListDatas.size(), 2u) << "an empty answer appended a row";
}

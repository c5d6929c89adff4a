// The rank list fed by the real game server: players registered and graded through the
// game's own request client, both rankings fetched as the main menu fetches them, and the
// screen built from them.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "app/GameApp.h"
#include "app/GlobalData.h"
#include "app/SceneId.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "screens/RankListScene.h"
#include "support/GameTestFixture.h"
#include "support/TempFolder.h"
#include "ui/MyListAdapter2.h"
#include "ui/MyListView.h"

using engine::Vec2;

namespace {

// Only a hang reaches it.
constexpr auto kGuard = std::chrono::seconds(30);
// A song the server offers.
constexpr const char* kSongId = "3";
constexpr Vec2 kTotalTab{700, 80};

// What a table shows: per row widget its rank, nickname, score and whether it is highlighted.
struct ShownRow {
    std::string rank, nickname, score;
    bool highlighted = false;
    bool operator==(const ShownRow& o) const {
        return rank == o.rank && nickname == o.nickname && score == o.score && highlighted == o.highlighted;
    }
};

std::ostream& operator<<(std::ostream& out, const ShownRow& row) {
    return out << row.rank << " " << row.nickname << " " << row.score << (row.highlighted ? " (own)" : "");
}

std::vector<ShownRow> shown(const MyListView& list) {
    std::vector<ShownRow> rows;
    for (const auto& child : list.getChildren()) {
        auto* row = dynamic_cast<MyListAdapter2*>(child.get());
        if (!row) continue;
        const std::vector<std::string>& fields = row->getRow();
        ShownRow entry{fields.at(3), fields.at(1), fields.at(2), false};
        for (const auto& part : row->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(part.get());
            if (sprite && sprite->getTexture() && sprite->getTexture()->name().find("mengban") != std::string::npos)
                entry.highlighted = true;
        }
        rows.push_back(entry);
    }
    return rows;
}

}  // namespace

class RankListServerTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        serverData = std::make_unique<TempFolder>();
        server = std::make_unique<e2e::ServerProcess>(serverData->path());
        ASSERT_TRUE(server->started()) << "the server did not start:\n" << server->output();
        engine::Settings::instance().setServerBase(server->base());
        for (int i = 0; i <= 30; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "text " + std::to_string(i)});
        launchGame();
        // As the main menu's start-up chain begins: the probe teaches the client the text
        // to cut out of every later answer.
        RequestCatalog::prepareProbe();
        ASSERT_TRUE(send()) << server->output();
    }
    void TearDown() override {
        // The game first, so that its client closes its connections before the server stops.
        GameTestFixture::TearDown();
        server.reset();
    }

    // Sends the prepared request and runs frames until its answer has been handled.
    bool send() {
        MyHttpUtils::shareMyHttpUtils()->sendRequest();
        const auto deadline = std::chrono::steady_clock::now() + kGuard;
        while (!MyHttpUtils::s_pIsThreadEnd && std::chrono::steady_clock::now() < deadline) {
            engine::HttpClient::instance().waitUntilIdle();
            frames(1);
        }
        return MyHttpUtils::s_pIsThreadEnd && NetDatas::retValue == 0;
    }
    // Registers a player and returns its game server id; the user row is then that player's.
    std::string registerPlayer(long long hostId, const std::string& nickname) {
        UserInfo::userInfo.clear();
        RequestCatalog::prepareUserId(hostId, nickname, "http://avatars.invalid/a?id=" + std::to_string(hostId), 0);
        if (!send() || UserInfo::userInfo.empty() || UserInfo::userInfo.front().empty()) return "";
        return UserInfo::userInfo.front()[0];
    }
    bool saveGrade(const std::string& uid, long long score) {
        RequestCatalog::Grade grade;
        grade.uid = uid;
        grade.songId = kSongId;
        grade.maxScore = score;
        RequestCatalog::prepareSaveGrade(grade);
        return send();
    }
    // Both rankings as the main menu fetches them, joined as it hands them to the rank list.
    StringTable fetchRankings() {
        MyHttpUtils::todayDatas.clear();
        MyHttpUtils::totalDatas.clear();
        RequestCatalog::prepareTodayRank();
        EXPECT_TRUE(send());
        RequestCatalog::prepareTotalRank();
        EXPECT_TRUE(send());
        StringTable rows = MyHttpUtils::todayDatas;
        rows.push_back({RankListScene::kSeparator});
        rows.insert(rows.end(), MyHttpUtils::totalDatas.begin(), MyHttpUtils::totalDatas.end());
        return rows;
    }
    RankListScene* openRankList(const StringTable& rows) {
        GameApp::ChangeScene(SceneId::kRankList, rows);
        frames(1);
        return dynamic_cast<RankListScene*>(runningLayer());
    }

    std::unique_ptr<TempFolder> serverData;
    std::unique_ptr<e2e::ServerProcess> server;
};

TEST_F(RankListServerTest, SeveralPlayersWithTiesAndTheOwnRowHighlightedInBothTables) {
    const std::string ann = registerPlayer(101, "ann"), cat = registerPlayer(102, "cat"),
                      bob = registerPlayer(103, "bob");
    ASSERT_FALSE(ann.empty() || cat.empty() || bob.empty()) << server->output();
    ASSERT_TRUE(saveGrade(ann, 900)) << server->output();
    ASSERT_TRUE(saveGrade(cat, 300));
    ASSERT_TRUE(saveGrade(cat, 500));
    ASSERT_TRUE(saveGrade(bob, 700));
    const std::string me = registerPlayer(104, "me");  // the user row stays the player's own
    ASSERT_FALSE(me.empty());
    ASSERT_TRUE(saveGrade(me, 700));

    RankListScene* screen = openRankList(fetchRankings());
    ASSERT_NE(screen, nullptr);
    // Equal scores share a rank; the player's own row is the highlighted one.
    const std::vector<ShownRow> expected = {
        {"1", "ann", "900", false}, {"2", "cat", "800", false}, {"3", "bob", "700", false}, {"3", "me", "700", true}};
    ASSERT_NE(screen->getTodayList(), nullptr);
    EXPECT_EQ(shown(*screen->getTodayList()), expected);
    tap(kTotalTab);
    ASSERT_NE(screen->getTotalList(), nullptr);
    EXPECT_EQ(shown(*screen->getTotalList()), expected);
}

TEST_F(RankListServerTest, ServerWithoutGamesGivesEmptyTablesAndTheEmptyStateLabel) {
    ASSERT_FALSE(registerPlayer(201, "new").empty());  // registered, never played
    RankListScene* screen = openRankList(fetchRankings());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTodayList(), nullptr);
    ASSERT_NE(screen->getEmptyLabel(), nullptr);
    EXPECT_EQ(screen->getEmptyLabel()->getString(), "text 30");
    tap(kTotalTab);
    EXPECT_EQ(screen->getTotalList(), nullptr);
    EXPECT_NE(screen->getEmptyLabel(), nullptr);
}

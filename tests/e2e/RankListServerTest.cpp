// The rank list fed by the real game server: players registered and graded through the
// game's own request client, both rankings fetched as the main menu fetches them, and the
// screen built from them.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "GameServerFixture.h"
#include "ServerProcess.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "screens/RankListScene.h"
#include "support/TempFolder.h"
#include "ui/MyListAdapter2.h"
#include "ui/MyListView.h"

using engine::Vec2;

namespace {

// Only a hang reaches it.
// A song the server offers.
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

class RankListServerTest : public GameServerFixture {
protected:
    // Registers a player whose avatar address fails to load, so rows keep their placeholder.
    std::string registerPlayer(long long hostId, const std::string& nickname) {
        return GameServerFixture::registerPlayer(hostId, nickname,
                                                 "http://avatars.invalid/a?id=" + std::to_string(hostId));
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

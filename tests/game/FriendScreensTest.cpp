// The friends screens without a server: the host's friends sorted, the invitation pages,
// the host statuses turned into toasts, a friend's info, the empty states and the back
// button while loading.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "friends/FriendInfo.h"
#include "friends/FriendInfoListScene.h"
#include "friends/FriendInviteInside.h"
#include "friends/FriendListScene.h"
#include "friends/FriendMain.h"
#include "friends/FriendRecommand.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "net/MyHttpUtils.h"
#include "support/FriendScreens.h"
#include "support/GameTestFixture.h"
#include "ui/Loading.h"
#include "ui/MyLazyImageView.h"

using friendstest::centreOf;
using friendstest::firstItem;
using friendstest::friendLines;
using friendstest::installProfile;
using friendstest::rowsOf;
using friendstest::shownFields;
using friendstest::toastText;

namespace {
constexpr size_t kHostIdField = 1;
}  // namespace

class FriendScreensTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        for (int i = 0; i <= 47; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "text " + std::to_string(i)});
    }

    // Opens screen `id` (with `rows` where it takes rows) and returns its layer.
    template <class Screen>
    Screen* open(int id, const StringTable& rows = {}) {
        if (id == SceneId::kFriendMain)
            GameApp::ChangeScene(id);
        else
            GameApp::ChangeScene(id, rows);
        frames(2);
        return dynamic_cast<Screen*>(runningLayer());
    }
    // Opens the hub, lets its buttons slide in and taps the one tagged `tag`.
    void tapHubButton(int tag) {
        auto* hub = open<FriendMain>(SceneId::kFriendMain);
        ASSERT_NE(hub, nullptr);
        advance(0.5f);
        engine::Node* button = hub->getMenu()->getChildByTag(tag);
        ASSERT_NE(button, nullptr);
        tap(centreOf(*button));
        frames(2);
    }
    void tapRowButton(const MyListView& list, size_t index) {
        const std::vector<MyListAdapter*> rows = rowsOf(list);
        ASSERT_LT(index, rows.size());
        engine::MenuItem* button = firstItem(*rows[index]);
        ASSERT_NE(button, nullptr);
        tap(centreOf(*button));
    }
};

TEST_F(FriendScreensTest, HostFriendRecordsAreSortedByWhetherTheFriendPlays) {
    struct Case {
        const char* text;
        StringTable inGame, outGame;
    };
    const Case cases[] = {
        {"1|Ann|a|1#2|Bob|b|0#3|Cy|c|", {{"1", "Ann", "a", "1"}}, {{"2", "Bob", "b", "0"}, {"3", "Cy", "c", ""}}},
        // Short records count as not playing and are padded; records without an id are skipped.
        {"4|Dee#5#|Nobody|n|1##6|Eve|e|1|more", {{"6", "Eve", "e", "1", "more"}}, {{"4", "Dee", "", ""}, {"5", "", "", ""}}},
        {"7|Fay|f|yes", {}, {{"7", "Fay", "f", "yes"}}},
    };
    for (const Case& c : cases) {
        FriendInfo::sortFriends(c.text);
        EXPECT_EQ(FriendInfo::friendsInGame, c.inGame) << c.text;
        EXPECT_EQ(FriendInfo::friendsOutGame, c.outGame) << c.text;
    }
}

TEST_F(FriendScreensTest, TheHubSortsTheProfilesFriendsOnItsFirstFrame) {
    ASSERT_TRUE(installProfile("uid = 9\n" + friendLines(100, 2, true) + friendLines(200, 3, false)));
    launchGame();
    ASSERT_NE(open<FriendMain>(SceneId::kFriendMain), nullptr);
    EXPECT_EQ(FriendInfo::friendsInGame.size(), 2u);
    ASSERT_EQ(FriendInfo::friendsOutGame.size(), 3u);
    EXPECT_EQ(FriendInfo::friendsOutGame[2], (std::vector<std::string>{"202", "F3", "", "0"}));
}

TEST_F(FriendScreensTest, SevenFriendsOutsideTheGameArePagedAndNeverListedTwice) {
    ASSERT_TRUE(installProfile("uid = 9\n" + friendLines(300, 7, false)));
    launchGame();
    tapHubButton(FriendMain::kInviteTag);
    auto* screen = dynamic_cast<FriendInviteInside*>(runningLayer());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getList(), nullptr);
    EXPECT_EQ(shownFields(*screen->getList(), kHostIdField),
              (std::vector<std::string>{"300", "301", "302", "303", "304"}));
    EXPECT_EQ(FriendInviteInside::friendDatas[0], (std::vector<std::string>{"", "300", "F1", ""}));

    const std::vector<std::string> all{"300", "301", "302", "303", "304", "305", "306"};
    for (int press = 0; press < 2; ++press) {
        screen->getList()->loadmoreCallback(nullptr);
        ASSERT_NE(screen->getList(), nullptr);
        EXPECT_EQ(shownFields(*screen->getList(), kHostIdField), all) << "press " << press;
    }
    // Back to the hub and in again: the kept rows stay, and paging goes on after them.
    tap(screen->getBackButtonPosition());
    frames(2);
    tapHubButton(FriendMain::kInviteTag);
    screen = dynamic_cast<FriendInviteInside*>(runningLayer());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(shownFields(*screen->getList(), kHostIdField), all);
    screen->getList()->loadmoreCallback(nullptr);
    EXPECT_EQ(shownFields(*screen->getList(), kHostIdField), all);
}

TEST_F(FriendScreensTest, LoadMoreKeepsTheInvitationListsScrollPosition) {
    ASSERT_TRUE(installProfile("uid = 9\n" + friendLines(300, 12, false)));
    launchGame();
    tapHubButton(FriendMain::kInviteTag);
    auto* screen = dynamic_cast<FriendInviteInside*>(runningLayer());
    ASSERT_NE(screen, nullptr);
    screen->getList()->setPosition(70, 420);
    screen->getList()->loadmoreCallback(nullptr);
    EXPECT_EQ(rowsOf(*screen->getList()).size(), 10u);
    EXPECT_EQ(screen->getList()->getPosition(), (engine::Vec2{70, 420}));
    EXPECT_EQ(screen->getList()->getHomePosition(), (engine::Vec2{70, 310}));
}

// An empty answer (or one padded into a row of empty fields) lists nobody: the screen says so.
template <typename Screen>
void expectNobodyNotice(Screen* screen, const std::string& text) {
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getList(), nullptr);
    ASSERT_NE(screen->getNobodyLabel(), nullptr);
    EXPECT_EQ(screen->getNobodyLabel()->getString(), text);
}

TEST_F(FriendScreensTest, NobodyToInviteOrRecommendShowsTheirNoticeAndNoList) {
    launchGame();
    expectNobodyNotice(open<FriendInviteInside>(SceneId::kFriendInviteInside), "text 29");
    for (const StringTable& answer : {StringTable{}, StringTable{{"", "", "", "", ""}}}) {
        FriendRecommand::friendDatas.clear();
        expectNobodyNotice(open<FriendRecommand>(SceneId::kFriendRecommand, answer), "text 47");
    }
}

TEST_F(FriendScreensTest, HostStatusesBecomeTheirToasts) {
    struct Case {
        int screen;
        int status;
        const char* toast;  // empty: none
    };
    const Case cases[] = {
        {SceneId::kFriendRecommand, 0, "text 19"}, {SceneId::kFriendRecommand, 1, "text 19"},
        {SceneId::kFriendRecommand, 2, "text 14"}, {SceneId::kFriendRecommand, -1, "text 14"},
        {SceneId::kFriendInviteInside, 1, "text 20"}, {SceneId::kFriendInviteInside, 0, "text 14"},
        {SceneId::kFriendInviteInside, 2, ""},
    };
    launchGame();
    for (const Case& c : cases) {
        const std::string status = std::to_string(c.status);
        ASSERT_TRUE(installProfile("uid = 9\nfriend_request_status = " + status + "\ninvitation_status = " + status));
        const StringTable rows{{"", "500", "Gus", ""}, {"", "501", "Hal", ""}};
        auto* screen = open<BaseLayer>(c.screen, rows);
        ASSERT_NE(screen, nullptr);
        MyListView* list = friendstest::listOn(*screen);
        ASSERT_NE(list, nullptr);
        tapRowButton(*list, 1);
        EXPECT_EQ(toastText(*screen), c.toast) << "screen " << c.screen << ", status " << c.status;
        const std::string asked = c.screen == SceneId::kFriendRecommand ? "host: friend request to 501 answers "
                                                                        : "host: invitation of 501 answers ";
        EXPECT_EQ(logCount(asked + status), 1) << "screen " << c.screen << ", status " << c.status;
    }
}

TEST_F(FriendScreensTest, AFriendsInfoShowsTheSecondNumberOnlyWhenTheFirstIsNotZero) {
    struct Case {
        const char* first;
        bool secondShown;
    };
    const Case cases[] = {{"0", false}, {"12", true}};
    launchGame();
    for (const Case& c : cases) {
        const StringTable rows{{"7", "107", "Ivy", "http://127.0.0.1:1/vonaro/avatar?id=7", c.first, "34"},
                               {"Song A", "900", "2"},
                               {"Song B", "-1", "-1"}};
        auto* screen = open<FriendInfoListScene>(SceneId::kFriendInfoList, rows);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getName()->getString(), "Ivy");
        ASSERT_NE(screen->getAvatar(), nullptr);
        EXPECT_STREQ(screen->getAvatar()->getAddress(), "http://127.0.0.1:1/vonaro/avatar?id=7");
        ASSERT_NE(screen->getFirstNumber(), nullptr);
        EXPECT_EQ(screen->getFirstNumber()->getString(), c.first);
        EXPECT_EQ(screen->getSecondNumber() != nullptr, c.secondShown) << c.first;
        // Each number starts 10 points after the end of its caption.
        for (engine::Label* number : {screen->getFirstNumber(), screen->getSecondNumber()}) {
            if (!number) continue;
            const engine::Node* caption = number->getParent();
            const float left = number->getPositionX() - number->getContentSize().width / 2;
            EXPECT_FLOAT_EQ(left, caption->getContentSize().width + FriendInfoListScene::kNumberGap);
        }
        ASSERT_NE(screen->getTable(), nullptr);
        EXPECT_EQ(screen->getTable()->getRowCount(), 2);
    }
}

// The world x of the centre of every node under `root` that `matches` picks, by its key.
template <typename Match>
void centresUnder(const engine::Node& root, const Match& matches, std::map<std::string, float>& found) {
    for (const auto& child : root.getChildren()) {
        if (const auto key = matches(*child))
            found[*key] = child->convertToWorldSpace({child->getContentSize().width / 2, 0}).x;
        centresUnder(*child, matches, found);
    }
}

TEST_F(FriendScreensTest, TheTableTitlesStandOverTheirColumns) {
    launchGame();
    auto* screen = open<FriendInfoListScene>(SceneId::kFriendInfoList,
                                             {{"7", "107", "Ivy", "", "100", "100"}, {"Song A", "900", "2"}});
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getTable(), nullptr);
    std::map<std::string, float> titles, cells;
    centresUnder(*screen, [](const engine::Node& node) -> std::optional<std::string> {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(&node);
        if (!sprite || !sprite->getTexture()) return std::nullopt;
        const std::string& name = sprite->getTexture()->name();
        for (const char* title : {"own_song", "max_score", "rank"})
            if (name.find(std::string("title_f_table_") + title) != std::string::npos) return title;
        return std::nullopt;
    }, titles);
    centresUnder(*screen->getTable(), [](const engine::Node& node) -> std::optional<std::string> {
        const auto* label = dynamic_cast<const engine::Label*>(&node);
        if (!label) return std::nullopt;
        if (label->getString() == "Song A") return std::string("own_song");
        if (label->getString() == "900") return std::string("max_score");
        if (label->getString() == "2") return std::string("rank");
        return std::nullopt;
    }, cells);
    for (const char* column : {"own_song", "max_score", "rank"}) {
        ASSERT_EQ(titles.count(column), 1u) << column;
        ASSERT_EQ(cells.count(column), 1u) << column;
        EXPECT_NEAR(titles[column], cells[column], 3.f) << column;
    }
}

TEST_F(FriendScreensTest, AFriendWithoutSongsShowsNoTable) {
    launchGame();
    auto* screen = open<FriendInfoListScene>(SceneId::kFriendInfoList, {{"7", "107", "Ivy", "", "0", "0"}, {""}});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTable(), nullptr);
}

TEST_F(FriendScreensTest, NobodyPlayingShowsText23InsteadOfAList) {
    launchGame();
    for (const StringTable& answer : {StringTable{}, StringTable{{"", "", "", "", "", ""}}}) {
        MyHttpUtils::friendListDatas = answer;
        auto* screen = open<FriendListScene>(SceneId::kFriendList);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getList(), nullptr);
        ASSERT_NE(screen->getNobodyLabel(), nullptr);
        EXPECT_EQ(screen->getNobodyLabel()->getString(), "text 23");
    }
}

TEST_F(FriendScreensTest, TheFriendListLayerHasZOrderAndTag554) {
    launchGame();
    MyHttpUtils::friendListDatas = {{"1", "101", "Ann", "", "10", "2"}};
    auto* screen = open<FriendListScene>(SceneId::kFriendList);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getZOrder(), 554);
    EXPECT_EQ(screen->getTag(), 554);
    ASSERT_NE(screen->getList(), nullptr);
    EXPECT_EQ(shownFields(*screen->getList(), 2), (std::vector<std::string>{"Ann"}));
}

TEST_F(FriendScreensTest, TheBackButtonIsIgnoredWhileLoading) {
    struct Case {
        int screen;
        int backTo;
    };
    const Case cases[] = {{SceneId::kFriendList, SceneId::kFriendMain},
                          {SceneId::kFriendRecommand, SceneId::kFriendMain},
                          {SceneId::kFriendInviteInside, SceneId::kFriendMain},
                          {SceneId::kFriendInfoList, SceneId::kFriendList}};
    launchGame();
    for (const Case& c : cases) {
        MyHttpUtils::friendListDatas = {{"1", "101", "Ann", "", "10", "2"}};
        auto* screen = open<BaseLayer>(c.screen, {{"1", "101", "Ann", "", "10", "2"}});
        ASSERT_NE(screen, nullptr) << c.screen;
        screen->getLoading()->show();
        tap(screen->getBackButtonPosition());
        frames(2);
        EXPECT_EQ(GameApp::runningSceneId(), c.screen) << "back while loading left screen " << c.screen;
        screen->getLoading()->hide();
        tap(screen->getBackButtonPosition());
        frames(2);
        EXPECT_EQ(GameApp::runningSceneId(), c.backTo) << "back from screen " << c.screen;
    }
}

TEST_F(FriendScreensTest, AFriendsPanelLeavesNoStripOfTheBackgroundBandOverIt) {
    launchGame();
    auto* screen = open<FriendInfoListScene>(SceneId::kFriendInfoList, {{"7", "107", "Ivy", "", "0", "0"}});
    ASSERT_NE(screen, nullptr);
    // The panel's slices, from the top: the top one reaches down to the background's top
    // band, and each front slice also covers the middle one's nearest picture row (one row is
    // kPanelScale points), so that no seam of the background opens between them.
    std::vector<engine::Rect> slices;
    for (const auto& child : screen->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        if (sprite && sprite->getTexture() && sprite->getTexture()->name().find("bg_info") != std::string::npos)
            slices.push_back(sprite->boundingBox());
    }
    ASSERT_EQ(slices.size(), 3u);
    std::sort(slices.begin(), slices.end(),
              [](const engine::Rect& a, const engine::Rect& b) { return a.getMaxY() > b.getMaxY(); });
    EXPECT_LE(slices[0].getMinY(), SCREEN_HEIGHT - FriendInfoListScene::kClipTop);
    const float row = FriendInfoListScene::kPanelScale;
    EXPECT_NEAR(slices[0].getMinY(), slices[1].getMaxY() - row, 0.01);
    EXPECT_NEAR(slices[1].getMinY(), slices[2].getMaxY() - row, 0.01);
}

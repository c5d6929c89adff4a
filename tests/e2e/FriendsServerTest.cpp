// The friends area against the real game server: friends registered through the game's own
// request client, the host's friends from a host profile, and the screens driven by taps.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameServerFixture.h"
#include "ServerProcess.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "friends/FriendInfoListScene.h"
#include "friends/FriendListScene.h"
#include "friends/FriendMain.h"
#include "friends/FriendRecommand.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestBean.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "support/FriendScreens.h"
#include "support/TempFolder.h"
#include "tests/net/FormFields.h"
#include "ui/DropSprite.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"

using friendstest::centreOf;
using friendstest::firstItem;
using friendstest::friendLines;
using friendstest::rowsOf;
using friendstest::shownFields;

namespace {

// Only a hang reaches it.
constexpr long long kPlayer = 7000;
constexpr long long kFirstFriend = 7001;
constexpr size_t kHostIdField = 1;

// Host ids first .. first + count - 1 as texts.
std::vector<std::string> ids(long long first, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(std::to_string(first + i));
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? "|" : "") + parts[i];
    return text;
}

// The friend ids of the request sent last.
std::string sentFriendIds() { return nettest::formFields(RequestBean::shareBean()->text)["friend_ids"]; }

}  // namespace

class FriendsServerTest : public GameServerFixture {
protected:
    // The player registered last becomes the player, with the user row the main menu loads.
    void becomePlayer(const std::string& gameId) {
        players.actAs(gameId);
        UserInfo::userInfo.clear();
        RequestCatalog::prepareUserInfo(gameId);
        ASSERT_TRUE(send());
    }
    bool waitForScreen(int id) {
        return runUntil([id] { return GameApp::runningSceneId() == id; });
    }
    // Waits until the running screen is done loading.
    bool waitForAnswer() {
        return runUntil([this] {
            auto* screen = dynamic_cast<BaseLayer*>(runningLayer());
            return screen && !screen->getLoading()->isVisible();
        });
    }
    // Opens the hub, lets its buttons slide in and taps the one tagged `tag`.
    FriendMain* tapHubButton(int tag) {
        GameApp::ChangeScene(SceneId::kFriendMain);
        frames(2);
        auto* hub = dynamic_cast<FriendMain*>(runningLayer());
        if (!hub) return nullptr;
        advance(0.5f);
        engine::Node* button = hub->getMenu()->getChildByTag(tag);
        if (!button) return nullptr;
        tap(centreOf(*button));
        return hub;
    }
    FriendListScene* friendList() { return dynamic_cast<FriendListScene*>(runningLayer()); }
    // Presses the list's load-more entry and waits for the page.
    void loadMore() {
        ASSERT_NE(friendList(), nullptr);
        ASSERT_NE(friendList()->getList(), nullptr);
        friendList()->getList()->loadmoreCallback(nullptr);
        ASSERT_TRUE(waitForAnswer());
    }
    std::vector<std::string> shownHostIds() {
        FriendListScene* screen = friendList();
        return screen && screen->getList() ? shownFields(*screen->getList(), kHostIdField) : std::vector<std::string>{};
    }

};

TEST_F(FriendsServerTest, TwelveFriendsWhoPlayArePagedByFiveAndNeverListedTwice) {
    std::vector<std::string> gameIds;
    for (const std::string& id : ids(kFirstFriend, 12)) gameIds.push_back(registerPlayer(std::stoll(id), "F" + id));
    ASSERT_TRUE(saveGrade(gameIds[0], 4321)) << server->output();
    becomePlayer(registerPlayer(kPlayer, "me"));
    ASSERT_TRUE(friendstest::installProfile("uid = 7000\n" + friendLines(kFirstFriend, 12, true)));

    ASSERT_NE(tapHubButton(FriendMain::kFriendListTag), nullptr);
    ASSERT_TRUE(waitForScreen(SceneId::kFriendList)) << server->output();
    const auto sent = nettest::formFields(RequestBean::shareBean()->text);
    EXPECT_EQ(sent.at("friend_ids"), joined(ids(kFirstFriend, 5)));
    EXPECT_EQ(sent.at("page"), "1");
    EXPECT_EQ(sent.at("page_size"), "2");
    EXPECT_EQ(shownHostIds(), ids(kFirstFriend, 5));

    loadMore();
    EXPECT_EQ(sentFriendIds(), joined(ids(kFirstFriend + 5, 5)));
    EXPECT_EQ(shownHostIds(), ids(kFirstFriend, 10));

    // A visit to the first friend's songs and back.
    tap(centreOf(*firstItem(*rowsOf(*friendList()->getList()).front())));
    ASSERT_TRUE(waitForScreen(SceneId::kFriendInfoList));
    auto* info = dynamic_cast<FriendInfoListScene*>(runningLayer());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getName()->getString(), "F7001");
    EXPECT_EQ(info->getFirstNumber()->getString(), "4321");  // the total score
    ASSERT_NE(info->getTable(), nullptr);
    bool graded = false;
    for (const std::vector<std::string>& song : info->getSongDatas()) graded = graded || song.at(1) == "4321";
    EXPECT_TRUE(graded) << "the saved grade is among the friend's songs";
    tap(info->getBackButtonPosition());
    ASSERT_TRUE(waitForScreen(SceneId::kFriendList));
    EXPECT_EQ(shownHostIds(), ids(kFirstFriend, 10));

    loadMore();
    EXPECT_EQ(sentFriendIds(), joined(ids(kFirstFriend + 10, 2)));
    EXPECT_EQ(shownHostIds(), ids(kFirstFriend, 12));
    loadMore();
    EXPECT_EQ(sentFriendIds(), "");
    const std::vector<std::string> shown = shownHostIds();
    EXPECT_EQ(shown, ids(kFirstFriend, 12));
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size());
}

TEST_F(FriendsServerTest, WithoutPlayingFriendsTheRecommendationsNameOnlyThePlayer) {
    for (const std::string& id : ids(kFirstFriend, 3)) registerPlayer(std::stoll(id), "R" + id);
    becomePlayer(registerPlayer(kPlayer, "me"));
    ASSERT_TRUE(friendstest::installProfile("uid = 7000\n" + friendLines(8001, 2, false)));

    ASSERT_NE(tapHubButton(FriendMain::kRecommandTag), nullptr);
    ASSERT_TRUE(waitForScreen(SceneId::kFriendRecommand)) << server->output();
    EXPECT_EQ(sentFriendIds(), "7000");
    auto* screen = dynamic_cast<FriendRecommand*>(runningLayer());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getList(), nullptr);
    std::vector<std::string> shown = shownFields(*screen->getList(), kHostIdField);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, ids(kFirstFriend, 3)) << "every other player, never the player";

    // The friend list of nobody who plays: an empty id list and the notice.
    ASSERT_NE(tapHubButton(FriendMain::kFriendListTag), nullptr);
    ASSERT_TRUE(waitForScreen(SceneId::kFriendList));
    EXPECT_EQ(sentFriendIds(), "");
    ASSERT_NE(friendList()->getNobodyLabel(), nullptr);
    EXPECT_EQ(friendList()->getNobodyLabel()->getString(), "text 23");
}

TEST_F(FriendsServerTest, TheHubIgnoresBackWhileWaitingAndOffersARetryWhenTheServerIsGone) {
    becomePlayer(registerPlayer(kPlayer, "me"));
    ASSERT_TRUE(friendstest::installProfile("uid = 7000\n" + friendLines(kFirstFriend, 2, true)));
    FriendMain* hub = tapHubButton(FriendMain::kFriendListTag);
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->getLoading()->isVisible());
    tap(hub->getBackButtonPosition());
    frames(1);
    EXPECT_EQ(GameApp::runningSceneId(), SceneId::kFriendMain) << "back while waiting";
    ASSERT_TRUE(waitForScreen(SceneId::kFriendList));

    server.reset();
    hub = tapHubButton(FriendMain::kFriendListTag);
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(runUntil([hub] { return hub->getDialog() != nullptr; }));
    EXPECT_EQ(hub->getDialog()->getKind(), FriendMain::kRetryDialogKind);
    EXPECT_FALSE(hub->getLoading()->isVisible());
    EXPECT_FALSE(hub->getMenu()->isEnabled());
    EXPECT_FALSE(hub->getBackMenu()->isEnabled());

    // Retry asks again and fails again; cancel leaves the hub idle with its buttons back.
    tap(centreOf(*hub->getDialog()->getFirstButton()));
    ASSERT_TRUE(runUntil([hub] { return hub->getDialog() != nullptr; }));
    EXPECT_EQ(logCount("response failed"), 2);
    tap(centreOf(*hub->getDialog()->getSecondButton()));
    frames(1);
    EXPECT_EQ(hub->getDialog(), nullptr);
    EXPECT_EQ(hub->getState(), FriendMain::Idle);
    EXPECT_TRUE(hub->getMenu()->isEnabled());
    EXPECT_TRUE(hub->getBackMenu()->isEnabled());
}

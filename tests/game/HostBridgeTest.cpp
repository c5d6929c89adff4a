// The game's host calls (MyUtils) on the desktop and headless hosts: answers from the host
// profile, the connection after the profile's seconds, the default profile of a first run,
// refused profiles, and the way back to the main menu after a host-driven game.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/GameHost.h"
#include "engine/director/ProfileHostBridge.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostProfile.h"
#include "engine/platform/Settings.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "net/MyUtils.h"
#include "net/RequestBean.h"
#include "net/RequestCatalog.h"
#include "screens/ChooseSongScene.h"
#include "screens/MainMenuScene.h"
#include "support/GameTestFixture.h"

using engine::HostBridge;
using engine::HostProfile;
using engine::ProfileHostBridge;

namespace {

constexpr const char* kProfile =
    "uid = 4242\n"
    "nickname = \u5c0f\u660e\n"
    "coins = 300\n"
    "avatar = http://127.0.0.1:9/head?uid=4242\n"
    "connect_after = 2\n"
    "friend_request_status = 5\n"
    "invitation_status = 0\n"
    "connection_failed_text = Offline\n"
    "friend = 100 | Ada | http://127.0.0.1:9/head?uid=100 | 1\n"
    "friend = 101 | Bob | | 0\n";

HostProfile profileOf(const std::string& text) {
    std::string error;
    std::optional<HostProfile> profile = HostProfile::parse(text, error);
    EXPECT_TRUE(profile) << error;
    return profile.value_or(HostProfile{});
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class HostBridgeTest : public GameTestFixture {
protected:
    void TearDown() override {
        HostBridge::install(nullptr);
        GameTestFixture::TearDown();
    }

    void installProfile(const std::string& text, ProfileHostBridge::TakeOver takeOver = {}) {
        HostBridge::install(std::make_unique<ProfileHostBridge>(profileOf(text), std::move(takeOver)));
    }

    const MyUtils& utils = *MyUtils::shareMyUtils();
};

TEST_F(HostBridgeTest, WithoutAHostEveryAnswerIsNeutral) {
    EXPECT_FALSE(utils.isConnected());
    EXPECT_EQ(utils.j_getSelfUid(), 0);
    EXPECT_EQ(utils.j_getSelfQexCoin(), 0);
    EXPECT_EQ(utils.j_getSelfNickname(), "");
    EXPECT_EQ(utils.j_getAvatarUrl(1), "");
    EXPECT_EQ(utils.j_getStringRes(), "");
    EXPECT_EQ(utils.j_getFriendList(), "");
    EXPECT_EQ(utils.j_sendRequest("1"), 0);
    EXPECT_EQ(utils.j_sendInvite("1"), 0);
    utils.j_onGameFinish({1, 2, 3, 4, 5, 6});
    utils.j_onPauseBack();
    EXPECT_EQ(logCount(">>>"), 4);
}

TEST_F(HostBridgeTest, TheProfileAnswersEveryCall) {
    installProfile(kProfile);
    EXPECT_EQ(utils.j_getSelfUid(), 4242);
    EXPECT_EQ(utils.j_getSelfQexCoin(), 300);
    EXPECT_EQ(utils.j_getSelfNickname(), "\u5c0f\u660e");
    EXPECT_EQ(utils.j_getAvatarUrl(4242), "http://127.0.0.1:9/head?uid=4242");
    EXPECT_EQ(utils.j_getAvatarUrl(100), "http://127.0.0.1:9/head?uid=100");
    EXPECT_EQ(utils.j_getStringRes(), "Offline");
    EXPECT_EQ(utils.j_sendRequest("100"), 5);
    EXPECT_EQ(utils.j_sendInvite("101"), 0);

    const std::vector<std::string> friends = MyHttpUtils::split(utils.j_getFriendList(), "#");
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(MyHttpUtils::split(friends[0], "|"),
              (std::vector<std::string>{"100", "Ada", "http://127.0.0.1:9/head?uid=100", "1"}));
    EXPECT_EQ(MyHttpUtils::split(friends[1], "|"), (std::vector<std::string>{"101", "Bob", "", "0"}));

    EXPECT_EQ(logCount(">>>\u5c0f\u660e"), 1);
    EXPECT_EQ(logCount(">>>Offline"), 1);
    EXPECT_EQ(logCount("host: friend request to 100 answers 5"), 1);
    EXPECT_EQ(logCount("host: invitation of 101 answers 0"), 1);

    utils.j_onGameFinish({98765, 120, 3, 2, 1, 0});
    utils.j_onPauseBack();
    EXPECT_EQ(logCount("host: game finished: score=98765 max_combo=120 misses=3 medals=2,1,0"), 1);
    EXPECT_EQ(logCount("host: paused game left"), 1);
}

TEST_F(HostBridgeTest, TheHostIdentityReachesTheRegistrationPercentEncoded) {
    installProfile(kProfile);
    const int uid = utils.j_getSelfUid();
    RequestCatalog::prepareUserId(uid, utils.j_getSelfNickname(), utils.j_getAvatarUrl(uid), utils.j_getSelfQexCoin());
    const std::string& form = RequestBean::shareBean()->text;
    EXPECT_NE(form.find("qex_uid=4242"), std::string::npos) << form;
    EXPECT_NE(form.find("nickname=%E5%B0%8F%E6%98%8E"), std::string::npos) << form;
    EXPECT_NE(form.find("avatar_url=http%3A%2F%2F127.0.0.1%3A9%2Fhead%3Fuid%3D4242"), std::string::npos) << form;
    EXPECT_NE(form.find("qex_coin=300"), std::string::npos) << form;
}

TEST_F(HostBridgeTest, TheConnectionComesAfterTheProfilesSecondsOfPlay) {
    installProfile(kProfile);  // connect_after = 2
    EXPECT_FALSE(utils.isConnected());
    advance(1.9f);
    EXPECT_FALSE(utils.isConnected());
    advance(0.2f);
    EXPECT_TRUE(utils.isConnected());

    installProfile("uid = 1\nconnect_after = 0\n");
    EXPECT_TRUE(utils.isConnected());
    installProfile("uid = 1\nconnect_after = never\n");
    advance(12);
    EXPECT_FALSE(utils.isConnected());
}

TEST_F(HostBridgeTest, AFirstRunCreatesAnEditableProfileInTheDataFolder) {
    engine::Settings::instance().setProfilePath("");
    const std::string path = dataDir() + HostProfile::kDefaultFileName;
    std::string error;
    ASSERT_TRUE(ProfileHostBridge::installFromSettings(error)) << error;
    const int uid = utils.j_getSelfUid();
    EXPECT_GE(uid, HostProfile::kFirstRandomUid);
    EXPECT_EQ(utils.j_getSelfNickname(), HostProfile::kDefaultNickname);
    EXPECT_TRUE(utils.isConnected());
    EXPECT_EQ(logCount("host profile: created " + path), 1);

    // The player changes the nickname; the next run keeps the account and takes the name.
    std::string text = fileText(path);
    const std::string line = "nickname = Player\n";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    text.replace(text.find(line), line.size(), "nickname = Mika\n");
    std::ofstream(path) << text;
    ASSERT_TRUE(ProfileHostBridge::installFromSettings(error)) << error;
    EXPECT_EQ(utils.j_getSelfUid(), uid);
    EXPECT_EQ(utils.j_getSelfNickname(), "Mika");
    EXPECT_EQ(logCount("host profile: created"), 1);
}

TEST_F(HostBridgeTest, AMissingOrMalformedProfileIsRefusedAndTheBridgeStays) {
    installProfile(kProfile);
    engine::Settings& settings = engine::Settings::instance();
    std::string error;

    settings.setProfilePath(dataDir() + "absent.txt");
    EXPECT_FALSE(ProfileHostBridge::installFromSettings(error));
    EXPECT_NE(error.find("cannot read the host profile " + dataDir() + "absent.txt"), std::string::npos) << error;
    EXPECT_FALSE(std::ifstream(dataDir() + "absent.txt")) << "a named profile is never made up";

    std::ofstream(dataDir() + "bad.txt") << "uid = 7\nnickname = a|b\n";
    settings.setProfilePath(dataDir() + "bad.txt");
    EXPECT_FALSE(ProfileHostBridge::installFromSettings(error));
    EXPECT_NE(error.find("bad.txt, line 2: nickname:"), std::string::npos) << error;

    std::ofstream(dataDir() + HostProfile::kDefaultFileName) << "uid = x\n";
    settings.setProfilePath("");
    EXPECT_FALSE(ProfileHostBridge::installFromSettings(error));
    EXPECT_NE(error.find("line 1: uid:"), std::string::npos) << error;

    EXPECT_EQ(utils.j_getSelfUid(), 4242);
}

TEST_F(HostBridgeTest, AfterAHostDrivenGameTheMainMenuComesBack) {
    engine::Settings::instance().setUseSdk(1);
    launchGame();
    ASSERT_EQ(GlobalData::useSDK, 1) << "the launch sets the panel variant of the settings";
    installProfile(kProfile, GameHost::returnToMainMenuAfterHost);

    struct Case {
        const char* what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"game finished", [&] { utils.j_onGameFinish({1, 2, 3, 4, 5, 6}); }},
        {"paused game left", [&] { utils.j_onPauseBack(); }},
    };
    for (const Case& c : cases) {
        GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
        frames(1);
        ASSERT_NE(dynamic_cast<ChooseSongScene*>(runningLayer()), nullptr) << c.what;
        c.leave();
        frames(1);
        EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr) << c.what;
    }

    GlobalData::useSDK = 0;
    GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
    frames(1);
    utils.j_onGameFinish({1, 2, 3, 4, 5, 6});
    frames(1);
    EXPECT_NE(dynamic_cast<ChooseSongScene*>(runningLayer()), nullptr) << "with the game's own panels nothing moves";
}

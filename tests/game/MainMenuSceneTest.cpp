// The main menu against a scripted game server on 127.0.0.1 and a host profile: the
// connection wait and its dialog, the start-up chain (each request sent from the previous
// answer), the user row shown in the drawer, failures with their dialogs and retries, the
// start and rank buttons, and a registered player coming back without a request.

#include <array>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/KeypadDispatcher.h"
#include "engine/director/Director.h"
#include "engine/director/ProfileHostBridge.h"
#include "engine/platform/HostProfile.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/UserInfo.h"
#include "screens/ChooseSongScene.h"
#include "screens/Help.h"
#include "screens/MainMenuScene.h"
#include "screens/RankListScene.h"
#include "support/GameTestFixture.h"
#include "support/LocalHttpServer.h"
#include "tests/net/FormFields.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"
#include "ui/MyLazyImageView.h"

using engine::Vec2;
using testsupport::LocalHttpServer;
using testsupport::RecordedRequest;
using testsupport::Reply;

namespace {

const std::string kPrefix = "\xEF\xBB\xBF";
constexpr Vec2 kStartButton{390, 200};
// The dialog's buttons: retry on the left, quit or cancel on the right.
constexpr Vec2 kRetry{300, 200};
constexpr Vec2 kQuit{500, 200};

class MainMenuSceneTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        script("A", "VONARO-PROBE-1");
        script("HTTP_GET_SYS_DATA", "0|points#1|x");
        script("HTTP_GET_UID", "42");
        script("HTTP_GET_USER_INFO", "42|9001|Mei||||||1200");
        script("HTTP_QUERY_USER_SONGS", "7|Song|a.mp3|a.dat|x|1|1|1|3|3|3|1");
        server = std::make_unique<LocalHttpServer>([this](const RecordedRequest& r) { return serve(r); });
        engine::Settings::instance().setServerBase(server->url(""));
        MainMenuScene::refreshStep = MainMenuScene::kUserInfoStep;
        MainMenuScene::connectionWait = 0;
    }
    void TearDown() override {
        engine::HttpClient::instance().shutdown();
        server.reset();
        engine::HostBridge::install(nullptr);
        UserInfo::userInfo.clear();
        MyHttpUtils::songDatas.clear();
        MyHttpUtils::todayDatas.clear();
        MyHttpUtils::totalDatas.clear();
        RankListScene::todayDatas.clear();
        RankListScene::totalDatas.clear();
        GameTestFixture::TearDown();
    }

    Reply serve(const RecordedRequest& request) {
        const std::string api = nettest::formFields(request.body)["api"];
        std::lock_guard<std::mutex> lock(mutex);
        auto it = replies.find(api);
        return it == replies.end() ? Reply::answer(404, "no such call") : it->second;
    }
    void script(const std::string& api, const std::string& data) { script(api, Reply::answer(200, kPrefix + data)); }
    void script(const std::string& api, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex);
        replies[api] = std::move(reply);
    }

    // A host that reports its connection after `connectAfter` ("never" for none).
    static void installHost(const std::string& connectAfter) {
        std::string error;
        auto profile = engine::HostProfile::parse(
            "uid = 9001\nnickname = Mei\ncoins = 5\nconnect_after = " + connectAfter +
                "\nconnection_failed_text = Offline\n",
            error);
        ASSERT_TRUE(profile) << error;
        engine::HostBridge::install(std::make_unique<engine::ProfileHostBridge>(*profile));
    }
    MainMenuScene* launchMenu(const std::string& connectAfter = "0") {
        installHost(connectAfter);
        launchGame();
        return dynamic_cast<MainMenuScene*>(runningLayer());
    }
    // Frames as the headless host runs them: every answer is ready by the next frame.
    void play(float seconds) {
        const int count = static_cast<int>(seconds * 60 + 0.5f);
        for (int i = 0; i < count; ++i) {
            frames(1);
            engine::HttpClient::instance().waitUntilIdle();
        }
    }
    std::vector<std::string> apis() const {
        std::vector<std::string> out;
        for (const RecordedRequest& r : server->requests()) out.push_back(nettest::formFields(r.body)["api"]);
        return out;
    }
    // The dialog's text, its lines joined.
    static std::string dialogText(const MainMenuScene& menu) {
        std::string text;
        if (menu.getDialog())
            for (const auto& line : menu.getDialog()->getLines()) text += line->getString();
        return text;
    }
    static bool buttonsEnabled(const MainMenuScene& menu) {
        return menu.getStartMenu()->isEnabled() && menu.getDrawerMenu()->isEnabled() && menu.getHelpMenu()->isEnabled();
    }

    std::unique_ptr<LocalHttpServer> server;
    std::mutex mutex;
    std::map<std::string, Reply> replies;
};

const std::vector<std::string> kChain = {"A", "HTTP_GET_SYS_DATA", "HTTP_GET_UID", "HTTP_GET_USER_INFO"};

TEST_F(MainMenuSceneTest, AFirstLaunchRegistersThePlayerAndShowsNicknameScoreAndAvatar) {
    MainMenuScene* menu = launchMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->getLoading()->isVisible());
    EXPECT_FALSE(buttonsEnabled(*menu));
    EXPECT_EQ(menu->getScoreCaption()->getString(), "score") << "before the display texts arrive";
    play(0.9f);
    EXPECT_EQ(server->requestCount(), 0u) << "the probe waits for the host connection";
    play(1.5f);
    EXPECT_EQ(apis(), kChain);
    const std::map<std::string, std::string> registration = nettest::formFields(server->requests()[2].body);
    EXPECT_EQ(registration.at("qex_uid"), "9001");
    EXPECT_EQ(registration.at("nickname"), "Mei");
    EXPECT_EQ(nettest::formFields(server->requests()[3].body).at("uid"), "42");

    EXPECT_TRUE(menu->isConnected());
    EXPECT_EQ(MainMenuScene::refreshStep, MainMenuScene::kUserInfoStep);
    EXPECT_FALSE(menu->getLoading()->isVisible());
    EXPECT_TRUE(buttonsEnabled(*menu));
    EXPECT_EQ(menu->getScoreCaption()->getString(), "points");
    ASSERT_NE(menu->getNicknameLabel(), nullptr);
    EXPECT_EQ(menu->getNicknameLabel()->getString(), "Mei");
    EXPECT_EQ(menu->getNicknameLabel()->getParent(), menu->getUserPanel());
    EXPECT_EQ(menu->getScoreValue()->getString(), "1200");
    EXPECT_GT(menu->getScoreValue()->getPositionX(), menu->getScoreCaption()->getContentSize().width)
        << "the value stands beside its caption";
    ASSERT_NE(menu->getAvatarView(), nullptr);
    EXPECT_EQ(menu->getAvatarView()->getParent(), menu->getUserPanel());
    EXPECT_EQ(menu->getHeadFrame()->getParent(), nullptr) << "the avatar takes the head frame's place";
    EXPECT_EQ(menu->getPulseSprite()->getNumberOfRunningActions(), 1u);
}

TEST_F(MainMenuSceneTest, TheDrawerClosesAfterASecondAndSlidesOnItsArrow) {
    MainMenuScene* menu = launchMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isDrawerOpen());
    EXPECT_EQ(menu->getDrawerMenu()->getPosition(), Vec2(-136, 0));
    play(1.8f);
    EXPECT_FALSE(menu->isDrawerOpen());
    EXPECT_EQ(menu->getDrawerMenu()->getPosition(), Vec2(0, 0));
    play(1.f);
    tap({767, 271});  // the arrow
    play(0.8f);
    EXPECT_TRUE(menu->isDrawerOpen());
    EXPECT_EQ(menu->getDrawerMenu()->getPosition(), Vec2(-136, 0));
}

TEST_F(MainMenuSceneTest, AHostThatNeverConnectsGetsTheDialogAfterTenSecondsAndRetryWaitsAgain) {
    MainMenuScene* menu = launchMenu("never");
    ASSERT_NE(menu, nullptr);
    play(10.5f);
    EXPECT_EQ(menu->getDialog(), nullptr) << "ten polls fit in the wait";
    play(1.f);
    ASSERT_NE(menu->getDialog(), nullptr);
    EXPECT_EQ(menu->getDialog()->getKind(), MainMenuScene::kStartUpFailedKind);
    EXPECT_GT(menu->getDialog()->getZOrder(), menu->getDrawerMenu()->getZOrder()) << "drawn over the drawer";
    EXPECT_EQ(menu->getHostText(), "Offline");
    EXPECT_EQ(dialogText(*menu), "Offline") << "the host failed: the host's own text";
    EXPECT_FALSE(menu->getLoading()->isVisible());
    EXPECT_FALSE(buttonsEnabled(*menu));
    EXPECT_EQ(server->requestCount(), 0u);

    tap(kRetry);
    EXPECT_EQ(menu->getDialog(), nullptr);
    EXPECT_TRUE(menu->getLoading()->isVisible()) << "the wait starts again";
    play(10.5f);
    EXPECT_EQ(menu->getDialog(), nullptr);
    play(1.f);
    EXPECT_NE(menu->getDialog(), nullptr);
}

TEST_F(MainMenuSceneTest, AConnectionAtTheLastPollShowsTheDialogAndSendsTheProbeInTheSameTick) {
    MainMenuScene* menu = launchMenu("10.5");
    ASSERT_NE(menu, nullptr);
    play(10.5f);
    EXPECT_EQ(menu->getDialog(), nullptr);
    EXPECT_EQ(server->requestCount(), 0u);
    // The eleventh poll: the wait ran out, and the host is connected now.
    for (int frame = 0; frame < 90 && !menu->getDialog(); ++frame) frames(1);
    ASSERT_NE(menu->getDialog(), nullptr);
    EXPECT_TRUE(menu->isConnected());
    engine::HttpClient::instance().waitUntilIdle();
    EXPECT_EQ(apis(), std::vector<std::string>{"A"});
}

TEST_F(MainMenuSceneTest, AFailedStartUpRequestShowsTheDialogAndRetryRunsTheChainFromTheProbe) {
    script("HTTP_GET_UID", Reply::answer(500, "down"));
    MainMenuScene* menu = launchMenu();
    ASSERT_NE(menu, nullptr);
    play(2.5f);
    EXPECT_EQ(apis(), (std::vector<std::string>{"A", "HTTP_GET_SYS_DATA", "HTTP_GET_UID"}));
    ASSERT_NE(menu->getDialog(), nullptr);
    EXPECT_EQ(menu->getDialog()->getKind(), MainMenuScene::kStartUpFailedKind);
    EXPECT_FALSE(menu->getLoading()->isVisible());
    EXPECT_FALSE(buttonsEnabled(*menu));

    script("HTTP_GET_UID", "42");  // the server is back
    tap(kRetry);
    play(2.5f);
    std::vector<std::string> expected = {"A", "HTTP_GET_SYS_DATA", "HTTP_GET_UID"};
    expected.insert(expected.end(), kChain.begin(), kChain.end());
    EXPECT_EQ(apis(), expected);
    ASSERT_NE(menu->getNicknameLabel(), nullptr);
    EXPECT_EQ(menu->getNicknameLabel()->getString(), "Mei");
    EXPECT_TRUE(buttonsEnabled(*menu));
}

// What dialog 12 says when the server refuses `failing` after handing out `texts`.
class ServerFailureTextTest : public MainMenuSceneTest,
                              public ::testing::WithParamInterface<std::array<std::string, 3>> {};

TEST_P(ServerFailureTextTest, AGameServerFailureSaysSoAndNamesTheServerAddress) {
    const auto& [failing, texts, words] = GetParam();
    script("HTTP_GET_SYS_DATA", texts);
    script(failing, Reply::answer(500, "down"));
    MainMenuScene* menu = launchMenu();
    ASSERT_NE(menu, nullptr);
    play(2.5f);
    ASSERT_NE(menu->getDialog(), nullptr);
    EXPECT_EQ(menu->getDialog()->getKind(), MainMenuScene::kStartUpFailedKind);
    EXPECT_EQ(dialogText(*menu), words + server->url(""));
}

const std::string kServerFailedFallback = "游戏服务器没有回应。请检查网络和服务器地址后点击重试。服务器地址：";

std::string textsWith49(const std::string& text) {
    std::string texts;
    for (int i = 0; i < 49; ++i) texts += std::to_string(i) + "|t#";
    return texts + "49|" + text;
}

INSTANTIATE_TEST_SUITE_P(
    ProbeTextsOrLater, ServerFailureTextTest,
    ::testing::Values(std::array<std::string, 3>{"A", "0|points", kServerFailedFallback},  // before any text
                      std::array<std::string, 3>{"HTTP_GET_UID", "0|points#1|x", kServerFailedFallback},
                      std::array<std::string, 3>{"HTTP_GET_UID", textsWith49("服务器坏了"), "服务器坏了"}));

TEST_F(MainMenuSceneTest, ARegisteredPlayerComingBackSendsNoRequest) {
    UserInfo::userInfo = {{"42", "9001", "Mei", "", "", "", "", "", "1200"}};
    NetDatas::retValue = -1;  // another screen's last request failed
    MainMenuScene* menu = launchMenu();
    ASSERT_NE(menu, nullptr);
    play(3);
    EXPECT_EQ(server->requestCount(), 0u);
    EXPECT_EQ(menu->getDialog(), nullptr) << "an earlier screen's failure is not this screen's";
    EXPECT_TRUE(buttonsEnabled(*menu));
    ASSERT_NE(menu->getNicknameLabel(), nullptr);
    EXPECT_EQ(menu->getNicknameLabel()->getString(), "Mei");
    EXPECT_EQ(menu->getScoreValue()->getString(), "1200");
}

TEST_F(MainMenuSceneTest, AUserRowOfTwoFieldsShowsNothingButEnablesTheButtons) {
    UserInfo::userInfo = {{"42", "9001"}};
    MainMenuScene* menu = launchMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(buttonsEnabled(*menu));
    EXPECT_EQ(menu->getNicknameLabel(), nullptr);
    EXPECT_EQ(menu->getAvatarView(), nullptr);
    EXPECT_EQ(menu->getScoreValue()->getString(), "");
}

TEST_F(MainMenuSceneTest, AButtonPressedWhileTheLoadingIndicatorShowsDoesNothing) {
    MainMenuScene* menu = launchMenu("never");
    ASSERT_NE(menu, nullptr);
    play(0.5f);
    menu->setButtonsEnable(true);  // even an enabled button waits for the indicator
    tap(kStartButton);
    play(1);
    EXPECT_EQ(server->requestCount(), 0u);
    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr);
    EXPECT_EQ(MainMenuScene::refreshStep, MainMenuScene::kProbeStep);
}

TEST_F(MainMenuSceneTest, StartAsksForTheSongsAndOpensTheChooserWithThem) {
    UserInfo::userInfo = {{"42", "9001", "Mei", "", "", "", "", "", "1200"}};
    ASSERT_NE(launchMenu(), nullptr);
    tap(kStartButton);
    EXPECT_EQ(MainMenuScene::refreshStep, MainMenuScene::kSongsStep);
    play(0.5f);
    EXPECT_EQ(apis(), std::vector<std::string>{"HTTP_QUERY_USER_SONGS"});
    EXPECT_EQ(nettest::formFields(server->requests()[0].body).at("uid"), "42");
    auto* chooser = dynamic_cast<ChooseSongScene*>(runningLayer());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(MainMenuScene::refreshStep, MainMenuScene::kUserInfoStep);
    ASSERT_EQ(MyHttpUtils::songDatas.size(), 1u);
}

// The boards change with every grade: each visit asks for both again and shows the new
// answers, also after an empty one.
TEST_F(MainMenuSceneTest, EveryRankVisitAsksForBothRankingsAndShowsTheNewAnswers) {
    script("HTTP_GET_RANK", "");
    UserInfo::userInfo = {{"42", "9001", "Mei", "", "", "", "", "", "1200"}};
    MainMenuScene* menu = launchMenu();
    ASSERT_NE(menu, nullptr);
    const auto visitRanks = [this] {
        play(1.8f);  // the drawer is closed now: open it for the rank button
        tap({767, 271});
        play(0.8f);
        tap({734, 158});
        play(0.6f);
    };
    visitRanks();
    EXPECT_EQ(apis(), (std::vector<std::string>{"HTTP_GET_RANK", "HTTP_GET_RANK"}));
    EXPECT_EQ(nettest::formFields(server->requests()[0].body).at("colName"), "today_score");
    EXPECT_EQ(nettest::formFields(server->requests()[1].body).at("colName"), "total_score");
    ASSERT_NE(dynamic_cast<RankListScene*>(runningLayer()), nullptr);

    script("HTTP_GET_RANK", "42|Mei|1200|1|1");  // a grade saved since
    GameApp::ChangeScene(SceneId::kMainMenu);
    visitRanks();
    EXPECT_EQ(server->requestCount(), 4u) << "the second visit asks again";
    ASSERT_NE(dynamic_cast<RankListScene*>(runningLayer()), nullptr);
    ASSERT_FALSE(RankListScene::todayDatas.empty());
    EXPECT_EQ(RankListScene::todayDatas[0][1], "Mei");
    EXPECT_EQ(RankListScene::totalDatas[0][2], "1200");
}

TEST_F(MainMenuSceneTest, AFailedSongRequestOffersRetryAndCancel) {
    script("HTTP_QUERY_USER_SONGS", Reply::answer(500, "down"));
    UserInfo::userInfo = {{"42", "9001", "Mei", "", "", "", "", "", "1200"}};
    MainMenuScene* menu = launchMenu();
    ASSERT_NE(menu, nullptr);
    tap(kStartButton);
    play(0.5f);
    ASSERT_NE(menu->getDialog(), nullptr);
    EXPECT_EQ(menu->getDialog()->getKind(), MainMenuScene::kRequestFailedKind);
    EXPECT_EQ(dialogText(*menu).find(server->url("")) != std::string::npos, true) << "names the server";
    EXPECT_FALSE(buttonsEnabled(*menu));
    tap(kRetry);
    play(0.5f);
    EXPECT_EQ(server->requestCount(), 2u) << "retry sends the song list request again";
    ASSERT_NE(menu->getDialog(), nullptr);
    tap(kQuit);  // cancel
    EXPECT_EQ(menu->getDialog(), nullptr);
    EXPECT_TRUE(buttonsEnabled(*menu));
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
}

TEST_F(MainMenuSceneTest, TheHelpButtonBlinksUntilTheTutorialWasSeenAndOpensIt) {
    for (const char* seen : {"no", "yes"}) {
        engine::UserDefault::instance().setStringForKey(MainMenuScene::kCheckedKey, seen);
        UserInfo::userInfo = {{"42", "9001", "Mei", "", "", "", "", "", "1200"}};
        MainMenuScene* menu = launchMenu();
        ASSERT_NE(menu, nullptr);
        auto* help = dynamic_cast<engine::MenuItemSprite*>(menu->getHelpMenu()->getChildByTag(MainMenuScene::kHelpButtonTag));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->getNormalImage()->getNumberOfRunningActions(), std::string(seen) == "no" ? 1u : 0u) << seen;
        if (std::string(seen) == "no") {
            play(1.f);
            EXPECT_NEAR(help->getNormalImage()->getColor().r, 128, 4) << "grey after a second";
        }
        Help::parent = Help::kFromChooser;
        tap(help->getPosition());
        frames(1);
        EXPECT_NE(dynamic_cast<Help*>(runningLayer()), nullptr);
        EXPECT_EQ(Help::parent, Help::kFromMainMenu);
        GameApp::ChangeScene(SceneId::kMainMenu);
        frames(1);
    }
}

TEST_F(MainMenuSceneTest, TheBackKeyEndsTheGame) {
    UserInfo::userInfo = {{"42", "9001", "Mei", "", "", "", "", "", "1200"}};
    ASSERT_NE(launchMenu(), nullptr);
    engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked();
    frames(1);
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    EXPECT_TRUE(logContains("MainMenuScene: the player quits"));
}

}  // namespace

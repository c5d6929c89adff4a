// The result panel: its layout after a finished and after a failed song, the medals that drop
// in one after the other, its three choices, the grade saved on the server (api 20) and the
// way back to the song chooser through the player's song list (api 6).

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameSceneFixture.h"
#include "app/GameHost.h"
#include "engine/director/ProfileHostBridge.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/platform/HostProfile.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "ground/GlobalData.h"
#include "net/MyHttpUtils.h"
#include "net/UserInfo.h"
#include "notes/BubbleBase.h"
#include "play/ResultPanel.h"
#include "replay/ReplayStore.h"
#include "replay/ReplayStoreWriter.h"
#include "replay/ReplayText.h"
#include "screens/ChooseSongScene.h"
#include "screens/MainMenuScene.h"
#include "support/HandlerGate.h"
#include "support/LocalHttpServer.h"
#include "tests/net/FormFields.h"
#include "ui/Loading.h"

namespace {

using engine::Vec2;
using testsupport::LocalHttpServer;
using testsupport::RecordedRequest;
using testsupport::Reply;

// The result panel's buttons on the screen (the panel stands at the centre).
constexpr Vec2 kToChooser{270, 160};
constexpr Vec2 kRestart{400, 160};
constexpr Vec2 kToMainMenu{530, 160};
// Caption x for 140-point captions on the 600-point background: -600/2*0.65 + 140/2*0.65 + 35.
constexpr float kCaptionX = -114.5f;
constexpr float kValueX = kCaptionX + 140 / 2 * 0.65f;

// The game ticket the test server hands out (api 22): its id and seed words 1, 2 and 10.
const std::string kTicketId = "0123456789abcdef0123456789abcdef";
const std::array<uint16_t, 3> kTicketSeed{1, 2, 10};

// One section without notes: reports come only from the tests.
const std::string kQuiet = "0|1000|1|1|0|0";

std::string pictureOf(const engine::Texture* texture) {
    if (!texture) return "(none)";
    const std::string& path = texture->name();
    return path.substr(path.find_last_of('/') + 1);
}

class ResultPanelTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        server = std::make_unique<LocalHttpServer>([](const RecordedRequest& request) {
            const std::string api = nettest::formFields(request.body)["api"];
            if (api == "HTTP_GET_GAME_TICKET") return Reply::answer(200, "abc" + kTicketId + "|00010002000a");
            return Reply::answer(200, api == "HTTP_QUERY_USER_SONGS" ? "abc7|Song|a.mp3|a.dat|x|1|1|1|3|3|3|1" : "abcok");
        });
        engine::Settings::instance().setServerBase(server->url(""));
        UserInfo::userInfo = {{"42", "9001", "Mei", "", "", "", "", "", "1200"}};
    }
    void TearDown() override {
        engine::HostBridge::install(nullptr);
        engine::HttpClient::instance().shutdown();
        server.reset();
        UserInfo::userInfo.clear();
        MyHttpUtils::songDatas.clear();
        GameSceneFixture::TearDown();
    }

    // A quiet song with four tap notes reported as `outcomes` ('h' hit, 'm' miss).
    GameScene* playFour(const std::string& outcomes) {
        GameScene* s = enterWith(dataText(1, kQuiet));
        if (!s) return nullptr;
        // A ranked game (the plain variant's): the seed arrives before the first note is placed.
        if (GlobalData::useSDK == 0) waitForTicket(*s, 1);
        for (int i = 0; i < 4; ++i) {
            auto note = s->getBubble(NoteKind::TAP_NOTE, 0, 0, false, 2 + i);
            if (!note) return nullptr;
            s->addChild(note, static_cast<int>(NoteKind::TAP_NOTE));
        }
        int id = 0;
        for (char c : outcomes) s->countCallback(++id, c == 'h' ? HitResult::HIT : HitResult::MISS, 1.0f);
        return s;
    }
    static ResultPanel* panelOf(const GameScene& s) {
        for (const auto& child : s.getChildren())
            if (auto* panel = dynamic_cast<ResultPanel*>(child.get())) return panel;
        return nullptr;
    }
    // Pictures of the panel's sprites, in drawing order.
    static std::vector<std::string> spritesOf(const ResultPanel& panel) {
        std::vector<std::string> names;
        for (const auto& child : panel.getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child.get())) names.push_back(pictureOf(sprite->getTexture()));
        return names;
    }
    // Waits for the screen's ticket request, the server's `count`th, and the answer taken.
    void waitForTicket(GameScene& s, size_t count) {
        waitForRequests(count);
        EXPECT_EQ(request(count - 1)["api"], "HTTP_GET_GAME_TICKET");
        for (int frame = 0; frame < 60 && s.isWaitingForTicket(); ++frame) frames(1);
        EXPECT_TRUE(s.getTicket()) << "the game is ranked";
    }
    // Waits for the server to have `count` requests and their answers to be delivered.
    void waitForRequests(size_t count) {
        ASSERT_TRUE(server->waitForRequests(count));
        engine::HttpClient::instance().waitUntilIdle();
    }
    std::map<std::string, std::string> request(size_t index) const {
        return nettest::formFields(server->requests().at(index).body);
    }

    std::unique_ptr<LocalHttpServer> server;
};

TEST_F(ResultPanelTest, AFinishedSongShowsScoreComboMissesAndMedals) {
    GameScene* s = playFour("hhhm");
    ASSERT_NE(s, nullptr);
    s->showResult(true);
    ResultPanel* panel = panelOf(*s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), Vec2(400, 240));
    EXPECT_EQ(panel->getZOrder(), 6);
    EXPECT_TRUE(panel->isWin());
    EXPECT_EQ(panel->getResult(), (ResultRecord{330, 3, 1, 1, 1, 1}));
    EXPECT_EQ(spritesOf(*panel),
              (std::vector<std::string>{"mengban.png", "btn_to_choose_song.png", "btn_restart.png", "btn_to_main.png",
                                        "bg_result.png", "result_score.png", "result_combo.png",
                                        "title_result_win.png", "result_turnover.png", "result_medal.png"}));

    struct Value {
        const char* name;
        engine::LabelAtlas* label;
        const char* text;
        float y;
    };
    for (const Value& v : {Value{"score", panel->getScoreValue(), "330", 85},
                           Value{"longest combo", panel->getComboValue(), "3", 50},
                           Value{"misses", panel->getMissesValue(), "1", 15}}) {
        ASSERT_NE(v.label, nullptr) << v.name;
        EXPECT_EQ(v.label->getString(), v.text) << v.name;
        EXPECT_EQ(v.label->getPosition(), Vec2(kValueX, v.y)) << v.name << ": starts at its caption's right edge";
        EXPECT_EQ(v.label->getAnchorPoint(), Vec2(0, 0.5f)) << v.name;
        EXPECT_FLOAT_EQ(v.label->getScale(), 0.65f) << v.name;
        EXPECT_EQ(v.label->getZOrder(), 20) << v.name;
    }

    // Medals from X = caption x + 70, Y = -40, each 95 * 0.35 + 10 right of the one before.
    const char* pictures[] = {"medal_scores.png", "medal_combos.png", "medal_hits.png"};
    for (int i = 0; i < 3; ++i) {
        engine::LabelAtlas* medal = panel->getMedal(i);
        ASSERT_NE(medal, nullptr);
        EXPECT_EQ(pictureOf(medal->getTexture()), pictures[i]);
        EXPECT_EQ(medal->getString(), "1");
        EXPECT_TRUE(medal->isVisible());
        EXPECT_NEAR(medal->getPositionX(), kCaptionX + 70 + i * (95 * 0.35f + 10), 1e-3) << "medal " << i;
        EXPECT_FLOAT_EQ(medal->getPositionY(), -40) << "medal " << i;
        EXPECT_EQ(medal->getZOrder(), 10);
        EXPECT_FLOAT_EQ(medal->getScale(), 5.f) << "medal " << i << " starts large";
    }
    // Each shrinks to 0.35 in 0.25 s, after 0, 0.25 and 0.5 s.
    const struct {
        float at;
        bool shrinking[3];
        bool done[3];
    } steps[] = {
        {0.1f, {true, false, false}, {false, false, false}},
        {0.35f, {false, true, false}, {true, false, false}},
        {0.6f, {false, false, true}, {true, true, false}},
        {0.8f, {false, false, false}, {true, true, true}},
    };
    float now = 0;
    for (const auto& step : steps) {
        advance(step.at - now);
        now = step.at;
        for (int i = 0; i < 3; ++i) {
            const float scale = panel->getMedal(i)->getScale();
            if (step.done[i]) {
                EXPECT_FLOAT_EQ(scale, 0.35f) << "medal " << i << " at " << step.at;
            } else if (step.shrinking[i]) {
                EXPECT_GT(scale, 0.35f) << "medal " << i << " at " << step.at;
                EXPECT_LT(scale, 5.f) << "medal " << i << " at " << step.at;
            } else {
                EXPECT_FLOAT_EQ(scale, 5.f) << "medal " << i << " waits at " << step.at;
            }
        }
    }
}

TEST_F(ResultPanelTest, MedalLevelsPickTheirCellsAndLevelThreeShowsNone) {
    for (const ResultRecord& record : {ResultRecord{900, 9, 0, 0, 1, 2}, ResultRecord{0, 0, 4, 3, 3, 3}}) {
        engine::RefPtr<ResultPanel> panel = ResultPanel::create(record, true);
        ASSERT_TRUE(panel);
        const int levels[] = {record.gradeMedal, record.comboMedal, record.hitMedal};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(panel->getMedal(i), nullptr);
            EXPECT_EQ(panel->getMedal(i)->getString(), std::to_string(levels[i]));
            EXPECT_EQ(panel->getMedal(i)->isVisible(), levels[i] != 3) << "level " << levels[i];
        }
    }
}

TEST_F(ResultPanelTest, AFailedSongShowsTheTitleWithoutMissesOrMedals) {
    GameScene* s = enterWith(dataText(1, kQuiet, "100|10|5|10|10#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#2|100|10|5|60|"));
    ASSERT_NE(s, nullptr);
    s->countCallback(1, HitResult::MISS, 1.0f);  // the health runs out
    ResultPanel* panel = panelOf(*s);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isWin());
    EXPECT_EQ(spritesOf(*panel),
              (std::vector<std::string>{"mengban.png", "btn_to_choose_song.png", "btn_restart.png", "btn_to_main.png",
                                        "bg_result_fail.png", "result_score.png", "result_combo.png",
                                        "title_result_fail.png"}));
    EXPECT_EQ(panel->getMissesValue(), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->getMedal(i), nullptr);
    waitForRequests(2);
    EXPECT_EQ(request(1)["api"], "HTTP_SAVE_GAME_GRADE") << "the grade is saved after a failed game too";
}

TEST_F(ResultPanelTest, TheGradeIsSavedForThePlayerAndTheSong) {
    GameScene* s = playFour("hhhm");
    ASSERT_NE(s, nullptr);
    s->showResult(true);
    waitForRequests(2);
    EXPECT_EQ(request(0)["uid"], "42");
    EXPECT_EQ(request(0)["song_id"], "7");
    const std::string body = server->requests()[1].body;
    // The game's replay goes last, as the one saved in the data folder.
    ASSERT_TRUE(GameScene::lastReplay());
    ASSERT_EQ(ReplayStore::files().size(), 1u);
    std::ifstream saved(ReplayStore::files()[0], std::ios::binary);
    const std::string savedBytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(savedBytes, GameScene::lastReplay()->encode());
    EXPECT_EQ(body,
              "api=HTTP_SAVE_GAME_GRADE&uid=42&song_id=7&max_score=330&max_combo=3&min_miss=1&medal_grade=1"
              "&medal_combo=1&medal_hit=1&replay=" + ReplayText::encode(savedBytes) + "&ticket=" + kTicketId);
    EXPECT_EQ(GameScene::lastReplay()->randomState, kTicketSeed) << "the ticket's seed placed the notes";
    EXPECT_FALSE(s->getTicket()) << "spent by the grade";
    EXPECT_FALSE(s->getLoading()->isVisible()) << "no loading indicator for the grade";
    advance(0.5f);
    EXPECT_NE(dynamic_cast<GameScene*>(runningLayer()), nullptr) << "the answer changes nothing";
    EXPECT_EQ(server->requestCount(), 2u);
}

// The replay is written off the frame; once the game shuts down its file is complete, even
// when the writer was still busy with an earlier save as the result showed.
TEST_F(ResultPanelTest, TheSavedReplayIsCompleteOnceTheGameShutsDown) {
    GameScene* s = playFour("hhmh");
    ASSERT_NE(s, nullptr);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ReplayStoreWriter::instance().post([released] { released.wait(); });
    s->showResult(true);
    ASSERT_TRUE(GameScene::lastReplay());
    const std::string expected = GameScene::lastReplay()->encode();
    release.set_value();
    GameHost::shutdown();
    // Read straight from the folder: the store's readers would wait for the writer themselves.
    std::vector<std::string> saved;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir() + ReplayStore::kFolder))
        saved.push_back(entry.path().string());
    ASSERT_EQ(saved.size(), 1u);
    std::ifstream file(saved[0], std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()), expected);
}

TEST_F(ResultPanelTest, TheSongChooserButtonAsksForTheSongsAndOpensTheChooserOnTheAnswer) {
    GameScene* s = playFour("hhhm");
    ASSERT_NE(s, nullptr);
    s->showResult(true);
    waitForRequests(2);
    MyHttpUtils::songDatas = {{"stale"}};
    tap(kToChooser);
    EXPECT_TRUE(logContains("TAG_CHOOSE_SONG"));
    EXPECT_TRUE(s->getLoading()->isVisible());
    EXPECT_TRUE(s->isWaitingForSongs());
    EXPECT_TRUE(MyHttpUtils::songDatas.empty()) << "emptied before the request";
    EXPECT_EQ(panelOf(*s), nullptr) << "the panel is released";
    waitForRequests(3);
    EXPECT_EQ(request(2)["api"], "HTTP_QUERY_USER_SONGS");
    EXPECT_EQ(request(2)["uid"], "42");
    for (int frame = 0; frame < 60 && dynamic_cast<GameScene*>(runningLayer()); ++frame) frames(1);
    EXPECT_NE(dynamic_cast<ChooseSongScene*>(runningLayer()), nullptr);
    ASSERT_EQ(MyHttpUtils::songDatas.size(), 1u);
    EXPECT_EQ(MyHttpUtils::songDatas[0][0], "7");
}

TEST_F(ResultPanelTest, AGradeAnsweredAfterTheSongChooserChoiceLeavesTheWaitForTheSongs) {
    auto grade = std::make_shared<testsupport::HandlerGate>();
    auto songs = std::make_shared<testsupport::HandlerGate>();
    server = std::make_unique<LocalHttpServer>([grade, songs](const RecordedRequest& request) {
        const std::string api = nettest::formFields(request.body)["api"];
        if (api == "HTTP_GET_GAME_TICKET") return Reply::answer(200, "abc" + kTicketId + "|00010002000a");
        if (api == "HTTP_SAVE_GAME_GRADE") grade->hold();
        if (api != "HTTP_QUERY_USER_SONGS") return Reply::answer(200, "abcok");
        songs->hold();
        return Reply::answer(200, "abc7|Song|a.mp3|a.dat|x|1|1|1|3|3|3|1");
    });
    engine::Settings::instance().setServerBase(server->url(""));
    GameScene* s = playFour("hhhm");
    ASSERT_NE(s, nullptr);
    s->showResult(true);
    ASSERT_TRUE(grade->waitUntilHolding()) << "the grade is sent and held";
    tap(kToChooser);
    ASSERT_TRUE(s->isWaitingForSongs());
    grade->open();
    // The server reads the songs request once the grade is answered.
    ASSERT_TRUE(songs->waitUntilHolding());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!logContains("an earlier request's answer (taken) ends no wait") && std::chrono::steady_clock::now() < limit) {
        frames(1);
        std::this_thread::yield();
    }
    ASSERT_TRUE(logContains("an earlier request's answer (taken) ends no wait"));
    advance(0.5f);  // past the poll's start: the grade's answer must not have ended it
    EXPECT_EQ(dynamic_cast<GameScene*>(runningLayer()), s) << "the chooser waits for the song list";
    EXPECT_TRUE(s->isWaitingForSongs());
    EXPECT_TRUE(s->getLoading()->isVisible());

    songs->open();
    while (!dynamic_cast<ChooseSongScene*>(runningLayer()) && std::chrono::steady_clock::now() < limit) {
        frames(1);
        std::this_thread::yield();
    }
    auto* chooser = dynamic_cast<ChooseSongScene*>(runningLayer());
    ASSERT_NE(chooser, nullptr);
    ASSERT_EQ(chooser->getSongTable().size(), 1u) << "the chooser opens with the answer's songs";
    EXPECT_EQ(chooser->getSongTable()[0][0], "7");
}

TEST_F(ResultPanelTest, RestartAndMainMenuChoices) {
    GameScene* s = playFour("hhhm");
    ASSERT_NE(s, nullptr);
    s->showResult(true);
    tap(kRestart);
    EXPECT_TRUE(logContains("TAG_RESTART"));
    EXPECT_EQ(panelOf(*s), nullptr);
    EXPECT_FLOAT_EQ(s->getScore(), 0.f);
    EXPECT_EQ(s->getCountDownStep(), 0);
    EXPECT_TRUE(s->isPauseAllowed()) << "the new game can be paused";
    // The first game's ticket went with its grade: the new game asks for one of its own.
    waitForTicket(*s, 3);
    advance(5.1f);
    EXPECT_TRUE(s->isPlaying()) << "a new count-down led into the play loop";

    s->showResult(false);
    tap(kToMainMenu);
    EXPECT_TRUE(logContains("TAG_BACKTO_MAIN"));
    frames(1);
    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr);
}

TEST_F(ResultPanelTest, TheHostVariantSavesNoGradeAndHandsTheResultToTheHost) {
    std::string error;
    int takeOvers = 0;
    engine::HostBridge::install(std::make_unique<engine::ProfileHostBridge>(
        engine::HostProfile::parse("uid = 1\n", error).value_or(engine::HostProfile{}), [&] { ++takeOvers; }));
    GlobalData::useSDK = 1;
    GameScene* s = playFour("hhhm");
    ASSERT_NE(s, nullptr);
    s->showResult(true);
    ResultPanel* panel = panelOf(*s);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getChildByTag(ResultPanel::kChooseSongTag), nullptr);
    ASSERT_NE(panel->getChildByTag(ResultPanel::kRestartTag), nullptr);
    EXPECT_EQ(panel->getChildByTag(ResultPanel::kRestartTag)->getPosition(), Vec2(-90, -80));
    ASSERT_NE(panel->getChildByTag(ResultPanel::kMainMenuTag), nullptr);
    EXPECT_EQ(panel->getChildByTag(ResultPanel::kMainMenuTag)->getPosition(), Vec2(90, -80));
    EXPECT_NE(panel->getMedal(2), nullptr) << "the same rows and medals";

    tap({490, 160});
    EXPECT_TRUE(logContains("host: game finished: score=330 max_combo=3 misses=1 medals=1,1,1"));
    EXPECT_EQ(takeOvers, 1);
    EXPECT_FALSE(logContains("TAG_BACKTO_MAIN"));
    advance(0.5f);
    EXPECT_EQ(server->requestCount(), 0u) << "the host variant saves no grade";
}

}  // namespace

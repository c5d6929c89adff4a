// Pausing the play screen: the menu button and the Back key, what a pause stops (actions,
// music, timers only with a spinner on the screen), the pause panel's layout and its four
// choices, restart back to the start values, and a spinner given its whole section.

#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/director/ProfileHostBridge.h"
#include "engine/nodes/Menu.h"
#include "engine/platform/HostProfile.h"
#include "engine/platform/Settings.h"
#include "ground/GlobalData.h"
#include "notes/Spiner.h"
#include "play/AutoPlayer.h"
#include "play/PauseMenu.h"
#include "play/ResultPanel.h"
#include "screens/ChooseSongScene.h"
#include "screens/MainMenuScene.h"
#include "support/LocalHttpServer.h"

namespace {

using engine::AudioOp;
using engine::Vec2;

constexpr Vec2 kMenuButton{768.5f, 448.5f};
// The pause panel's buttons on the screen (the panel stands at the centre).
constexpr Vec2 kResume{400, 350};
constexpr Vec2 kRestart{400, 290};
constexpr Vec2 kToChooser{400, 230};
constexpr Vec2 kToMainMenu{400, 170};

template <class T>
std::vector<T*> childrenOf(const engine::Node& node) {
    std::vector<T*> found;
    for (const auto& child : node.getChildren())
        if (auto* t = dynamic_cast<T*>(child.get())) found.push_back(t);
    return found;
}

class PauseMenuTest : public GameSceneFixture {
protected:
    void SetUp() override {
        GameSceneFixture::SetUp();
        // Grades saved at the end of a game go nowhere.
        engine::Settings::instance().setServerBase(
            "http://127.0.0.1:" + std::to_string(testsupport::LocalHttpServer::closedPort()));
    }
    void TearDown() override {
        engine::HostBridge::install(nullptr);
        GameSceneFixture::TearDown();
    }
    GameScene* enterPackaged() { return enter(songRow("night_train.dat", "5", "night_train.mp3")); }
    // Runs frames until the play loop has run `seconds` of music.
    void playFor(GameScene& s, float seconds) {
        const float until = s.getSongTime() + seconds;
        for (int frame = 0; frame < 600 * 60 && s.isPlaying() && s.getSongTime() < until; ++frame) frames(1);
    }
    static void backKey() { engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked(); }
    size_t buttonSounds() const { return audio().count(AudioOp::PlayEffect, fullPath("button_effect.mp3")); }
    static std::string fullPath(const std::string& name) {
        return engine::FileUtils::instance().fullPathForFilename(name);
    }
};

TEST_F(PauseMenuTest, TheMenuButtonPressedTwiceOpensOnePanelAndPausesTheGame) {
    GameScene* s = enterPackaged();
    ASSERT_NE(s, nullptr);
    runCountDown();
    playFor(*s, 2);
    ASSERT_TRUE(s->isPlaying());
    const size_t soundsBefore = buttonSounds();
    tap(kMenuButton);
    tap(kMenuButton);
    EXPECT_EQ(buttonSounds(), soundsBefore + 2) << "each press plays the button sound";
    const std::vector<PauseMenu*> panels = childrenOf<PauseMenu>(*s);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->getPosition(), Vec2(400, 240));
    EXPECT_EQ(panels[0]->getZOrder(), 10);
    EXPECT_TRUE(s->isPaused());
    EXPECT_FALSE(s->isPauseAllowed());
    EXPECT_EQ(audio().count(AudioOp::PauseMusic), 1u);

    const float songTime = s->getSongTime();
    advance(2);
    EXPECT_FLOAT_EQ(s->getSongTime(), songTime) << "the play loop waits while paused";
}

TEST_F(PauseMenuTest, ThePanelHoldsItsFourButtonsOverItsBackground) {
    GameScene* s = enterPackaged();
    ASSERT_NE(s, nullptr);
    tap(kMenuButton);
    const std::vector<PauseMenu*> panels = childrenOf<PauseMenu>(*s);
    ASSERT_EQ(panels.size(), 1u);
    const std::vector<engine::Menu*> menus = childrenOf<engine::Menu>(*panels[0]);
    ASSERT_EQ(menus.size(), 1u);
    struct Item {
        int tag;
        Vec2 position;
    };
    const Item expected[] = {{0, {0, 110}}, {1, {0, 50}}, {2, {0, -10}}, {3, {0, -70}}};
    ASSERT_EQ(menus[0]->getChildrenCount(), 4u);
    for (const Item& item : expected) {
        engine::Node* button = menus[0]->getChildByTag(item.tag);
        ASSERT_NE(button, nullptr) << "tag " << item.tag;
        EXPECT_EQ(button->getPosition(), item.position) << "tag " << item.tag;
        EXPECT_FLOAT_EQ(button->getScale(), 0.7f);
        EXPECT_EQ(button->getZOrder(), 1);
    }
    const std::vector<engine::Sprite*> sprites = childrenOf<engine::Sprite>(*panels[0]);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0]->getPosition(), Vec2(0, 20));
    EXPECT_FLOAT_EQ(sprites[0]->getScale(), 0.8f);
}

TEST_F(PauseMenuTest, ResumeGoesOnWhereTheGameStopped) {
    GameScene* s = enterPackaged();
    ASSERT_NE(s, nullptr);
    runCountDown();
    playFor(*s, 2);
    tap(kMenuButton);
    ASSERT_TRUE(s->isPaused());
    ASSERT_TRUE(s->getDisplay().getPauseMask()->isVisible());
    const float songTime = s->getSongTime();
    advance(1);
    tap(kResume);
    EXPECT_FALSE(s->isPaused());
    EXPECT_TRUE(s->isPauseAllowed());
    EXPECT_FALSE(s->getDisplay().getPauseMask()->isVisible());
    EXPECT_EQ(audio().count(AudioOp::ResumeMusic), 1u);
    frames(1);
    EXPECT_TRUE(childrenOf<PauseMenu>(*s).empty());
    advance(1);
    EXPECT_NEAR(s->getSongTime(), songTime + 1, 0.05);
}

TEST_F(PauseMenuTest, TheBackKeyPausesTheCountDownAndResumeContinuesIt) {
    GameScene* s = enterPackaged();
    ASSERT_NE(s, nullptr);
    advance(1.5f);
    const int step = s->getCountDownStep();
    ASSERT_GT(step, 0);
    backKey();
    ASSERT_EQ(childrenOf<PauseMenu>(*s).size(), 1u);
    EXPECT_TRUE(s->isPaused());
    EXPECT_TRUE(s->isPauseAllowed()) << "the Back key leaves the menu button's flag alone";
    backKey();
    EXPECT_EQ(childrenOf<PauseMenu>(*s).size(), 1u) << "a second Back key opens nothing more";
    advance(3);
    EXPECT_EQ(s->getCountDownStep(), step);
    EXPECT_FALSE(s->isPlaying());
    tap(kResume);
    advance(1.1f);
    EXPECT_EQ(s->getCountDownStep(), step + 1);
}

TEST_F(PauseMenuTest, ASpinnerCountsItsWholeSectionAndAPauseStopsItsTimers) {
    // A 12 s spinner at 1.0, in a section that ends at 20.
    GameScene* s = enterWith(dataText(2, "2|20|12|0|3|0#20|30|1|1|0|0"));
    ASSERT_NE(s, nullptr);
    runCountDown();
    playFor(*s, 1.1f);
    Spiner* spinner = s->getSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getCountdown(), 12) << "the spinner is given its whole section";
    advance(2);
    const int left = spinner->getCountdown();
    EXPECT_EQ(left, 10);
    EXPECT_EQ(spinner->getCountdownLabel()->getString(), "9") << "the digit shows at most 9";

    tap(kMenuButton);
    advance(3);
    EXPECT_EQ(spinner->getCountdown(), left) << "with a spinner on the screen the pause stops the timers";
    tap(kResume);
    advance(1.05f);
    EXPECT_EQ(spinner->getCountdown(), left - 1);
    advance(8.5f);
    EXPECT_TRUE(spinner->isActive()) << "still counting after 11.5 s of play";
    advance(1);
    EXPECT_FALSE(spinner->isActive()) << "ended after 12 s";
}

TEST_F(PauseMenuTest, RestartStartsANewCountDownFromTheStartValues) {
    GameScene* s = enterPackaged();
    ASSERT_NE(s, nullptr);
    const size_t fullTimeline = s->getTimeline().size();
    const float startHealth = s->getBloodBar()->getHealth();
    ASSERT_TRUE(AutoPlayer::attachToRunningScene());
    runCountDown();
    playFor(*s, 20);
    ASSERT_GT(s->getScore(), 0.f);
    ASSERT_GT(s->getCombo(), 0);
    ASSERT_LT(s->getTimeline().size(), fullTimeline);

    tap(kMenuButton);
    tap(kRestart);
    EXPECT_FLOAT_EQ(s->getScore(), 0.f);
    EXPECT_EQ(s->getCombo(), 0);
    EXPECT_EQ(s->getMaxCombo(), 0);
    EXPECT_EQ(s->getHits(), 0);
    EXPECT_EQ(s->getMisses(), 0);
    EXPECT_FLOAT_EQ(s->getBloodBar()->getHealth(), startHealth);
    EXPECT_EQ(s->getScoreLabel()->getString(), "0");
    EXPECT_EQ(s->getTimeline().size(), fullTimeline);
    EXPECT_FLOAT_EQ(s->getSongTime(), 0.f);
    EXPECT_EQ(s->getCountDownStep(), 0);
    EXPECT_TRUE(s->getLiveNotes().empty());
    EXPECT_FALSE(s->isPaused());
    EXPECT_TRUE(s->isPauseAllowed());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(audio().musicPath(), "") << "the song's music waits for the new count-down";
    frames(1);
    EXPECT_TRUE(childrenOf<PauseMenu>(*s).empty());
    EXPECT_TRUE(childrenOf<AutoPlayer>(*s).empty()) << "every child of the old game is gone";

    advance(1.05f);
    EXPECT_EQ(s->getCountDownStep(), 1) << "the count-down starts again from its first picture";
    runCountDown();
    EXPECT_TRUE(s->isPlaying());
    ASSERT_TRUE(AutoPlayer::attachToRunningScene());
    playFor(*s, 20);
    EXPECT_GT(s->getScore(), 0.f) << "the restarted game is played";
}

TEST_F(PauseMenuTest, TheSongChooserAndMainMenuChoicesLeaveTheStoppedGame) {
    struct Case {
        Vec2 button;
        bool toChooser;
    };
    for (const Case& c : {Case{kToChooser, true}, Case{kToMainMenu, false}}) {
        GameScene* s = enterPackaged();
        ASSERT_NE(s, nullptr);
        runCountDown();
        playFor(*s, 2);
        tap(kMenuButton);
        tap(c.button);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_FALSE(s->isPaused());
        EXPECT_EQ(s->getChildrenCount(), 0u);
        EXPECT_NE(audio().musicPath(), fullPath("songs/night_train.mp3")) << "the song's music stops";
        frames(1);
        if (c.toChooser) {
            EXPECT_NE(dynamic_cast<ChooseSongScene*>(runningLayer()), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr);
        }
    }
}

TEST_F(PauseMenuTest, TheBackKeyOpensThePanelOverTheResultAndResumeClosesOnlyIt) {
    GameScene* s = enterWith(dataText(1, "0|1000|1|1|0|0"));
    ASSERT_NE(s, nullptr);
    s->showResult(true);
    ASSERT_EQ(childrenOf<ResultPanel>(*s).size(), 1u);
    tap(kMenuButton);
    EXPECT_TRUE(childrenOf<PauseMenu>(*s).empty()) << "the menu button does nothing over the result";
    backKey();
    ASSERT_EQ(childrenOf<PauseMenu>(*s).size(), 1u);
    tap(kResume);
    frames(1);
    EXPECT_TRUE(childrenOf<PauseMenu>(*s).empty());
    EXPECT_EQ(childrenOf<ResultPanel>(*s).size(), 1u);
    EXPECT_FALSE(s->isPauseAllowed()) << "resuming over the result leaves the menu button refused";
    tap(kMenuButton);
    EXPECT_TRUE(childrenOf<PauseMenu>(*s).empty());
}

TEST_F(PauseMenuTest, TheHostVariantHasNoSongChooserAndHandsTheMainMenuToTheHost) {
    std::string error;
    int takeOvers = 0;
    engine::HostBridge::install(std::make_unique<engine::ProfileHostBridge>(
        engine::HostProfile::parse("uid = 1\n", error).value_or(engine::HostProfile{}), [&] { ++takeOvers; }));
    GlobalData::useSDK = 1;
    GameScene* s = enterPackaged();
    ASSERT_NE(s, nullptr);
    runCountDown();
    tap(kMenuButton);
    ASSERT_EQ(childrenOf<PauseMenu>(*s).size(), 1u);
    const std::vector<engine::Menu*> menus = childrenOf<engine::Menu>(*childrenOf<PauseMenu>(*s)[0]);
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0]->getChildrenCount(), 3u);
    EXPECT_EQ(menus[0]->getChildByTag(2), nullptr) << "no song chooser button";
    EXPECT_EQ(menus[0]->getChildByTag(0)->getPosition(), Vec2(0, 80));
    EXPECT_EQ(menus[0]->getChildByTag(1)->getPosition(), Vec2(0, 20));
    EXPECT_EQ(menus[0]->getChildByTag(3)->getPosition(), Vec2(0, -40));

    tap({400, 200});  // the main menu button, 40 below the centre
    EXPECT_TRUE(logContains("host: paused game left"));
    EXPECT_EQ(takeOvers, 1);
    EXPECT_EQ(s->getChildrenCount(), 0u);
    EXPECT_FALSE(s->isPlaying());
    frames(1);
    EXPECT_EQ(runningLayer(), s) << "the host decides what comes next";
}

}  // namespace

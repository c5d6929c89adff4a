// The stand-in song chooser: one button per packaged song, each opening the play screen with
// that song's row, as the real chooser hands a chosen song to screen 17.

#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "app/SceneId.h"
#include "engine/platform/AudioEngine.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#include "screens/ChooseSongScene.h"
#include "support/GameTestFixture.h"

class ChooseSongSceneTest : public GameTestFixture {
protected:
    ChooseSongScene* openChooser() {
        launchGame();
        GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
        frames(1);
        return dynamic_cast<ChooseSongScene*>(runningLayer());
    }
};

TEST_F(ChooseSongSceneTest, ShowsOneButtonPerPackagedSong) {
    ChooseSongScene* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getSongs(), PlayRunner::packagedSongs());
    EXPECT_GE(chooser->getSongs().size(), 2u);
}

TEST_F(ChooseSongSceneTest, TappingASongOpensThePlayScreenWithItsRow) {
    ChooseSongScene* chooser = openChooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_GE(chooser->getSongs().size(), 2u);
    const std::vector<std::string> second = chooser->getSongs()[1];
    tap({400, 230});  // the second button
    frames(1);
    ASSERT_NE(dynamic_cast<GameScene*>(runningLayer()), nullptr);
    ASSERT_FALSE(GameScene::songData.empty());
    EXPECT_EQ(GameScene::songData.front(), second);
    EXPECT_FALSE(engine::AudioEngine::instance().isBackgroundMusicPlaying()) << "the menu music stops for the song";
}

TEST_F(ChooseSongSceneTest, ATapBesideTheButtonsStaysOnTheChooser) {
    ASSERT_NE(openChooser(), nullptr);
    tap({100, 330});
    frames(1);
    EXPECT_NE(dynamic_cast<ChooseSongScene*>(runningLayer()), nullptr);
}

// Entering the play screen: where the song's files come from, what the creation step builds,
// the count-down, and songs that are refused and send the player back to the song chooser.

#include <filesystem>

#include "GameSceneFixture.h"
#include "engine/director/Director.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Menu.h"
#include "screens/ChooseSongScene.h"

namespace {

using engine::AudioOp;

class GameSceneTest : public GameSceneFixture {
protected:
    // The path of the last recorded sound call of that kind.
    std::string lastPath(AudioOp op) const {
        std::string path;
        for (const auto& e : audio().events())
            if (e.op == op) path = e.path;
        return path;
    }
};

std::string packagedText(const std::string& name) {
    return engine::FileUtils::instance().getStringFromFile("songs/" + name);
}

TEST_F(GameSceneTest, PackagedSongsComeFromTheResourcesAndOthersFromTheCache) {
    // The same names, once packaged and once downloaded into the cache.
    std::filesystem::copy_file(engine::FileUtils::instance().fullPathForFilename("songs/night_train.dat"),
                               cacheDir() + "night_train.dat");
    const struct { const char* kind; std::string folder; } cases[] = {
        {"5", "songs/"},
        {"1", cacheDir()},
        {"", cacheDir()},
    };
    for (const auto& c : cases) {
        GameScene* screen = enter(songRow("night_train.dat", c.kind, "night_train.mp3"));
        ASSERT_NE(screen, nullptr) << "kind " << c.kind;
        EXPECT_EQ(GameScene::musicPath, c.folder + "night_train.mp3");
        EXPECT_EQ(GameScene::dataPath, c.folder + "night_train.dat");
        EXPECT_EQ(GameScene::songData, songRow("night_train.dat", c.kind, "night_train.mp3"));
        EXPECT_EQ(GameScene::datas.size(), 13u);
        EXPECT_EQ(lastPath(AudioOp::PreloadMusic), engine::FileUtils::instance().fullPathForFilename(GameScene::musicPath))
            << "kind " << c.kind;
    }
}

TEST_F(GameSceneTest, CreationBuildsTheFurnitureAndTheTimeline) {
    GameScene* screen = enter(songRow("night_train.dat", "5", "night_train.mp3"));
    ASSERT_NE(screen, nullptr);
    // Sections of 8, 1 + 8, 1 + 3 groups, a spinner, 1 + 8, 1 + 4 groups, 1 + 16 and 1 + 8 events.
    EXPECT_EQ(screen->getTimeline().size(), 62u);
    EXPECT_FALSE(screen->getBackMenu()->isVisible());
    EXPECT_FALSE(screen->getBackground()->isVisible());
    EXPECT_FALSE(screen->getBottomBackground()->isVisible());
    EXPECT_FALSE(screen->getMaskSprite()->isVisible());
    EXPECT_TRUE(screen->isKeypadEnabled());
    EXPECT_EQ(screen->getScoreLabel()->getString(), "0");

    // Menu button in the top-right corner, health bar and score panel in the lower left, and
    // the three of them occupied for note placement in that order.
    const auto& fixed = screen->getPlacement().getOccupiedRects();
    ASSERT_EQ(fixed.size(), 3u);
    const engine::Rect menu = fixed[0].getRect(), bar = fixed[1].getRect(), panel = fixed[2].getRect();
    EXPECT_FLOAT_EQ(menu.getMaxX(), 800);
    EXPECT_FLOAT_EQ(menu.getMaxY(), 480);
    EXPECT_EQ(bar.origin, engine::Vec2(0, 0));
    EXPECT_FLOAT_EQ(panel.getMinY(), bar.getMaxY());
    const engine::Vec2 barCentre = screen->getBloodBar()->getPosition();
    EXPECT_FLOAT_EQ(barCentre.x, bar.getMidX());
    EXPECT_FLOAT_EQ(barCentre.y, bar.getMidY());
    EXPECT_NEAR(screen->getBloodBar()->getShownRatio(), 0.8f, 1e-6);
}

TEST_F(GameSceneTest, AHealthBarKeptPastItsScreenNoLongerCallsIntoIt) {
    GameScene* screen = enterWith(dataText(1, "0|1000|1|1|0|0"));
    ASSERT_NE(screen, nullptr);
    const engine::RefPtr<BloodBar> kept(screen->getBloodBar());
    GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
    frames(2);  // the play screen is cleaned up and freed; only the bar is left
    kept->setBloodDelta(-kept->getMaxHealth());
    EXPECT_FALSE(logContains("GameScene: result")) << "the empty bar reached a screen that is gone";
}

TEST_F(GameSceneTest, CountDownShowsFourPicturesThenStartsTheMusicAndTheLoop) {
    GameScene* screen = enter(songRow("night_train.dat", "5", "night_train.mp3"));
    ASSERT_NE(screen, nullptr);
    for (int second = 1; second <= 4; ++second) {
        advance(0.9f);
        EXPECT_EQ(screen->getCountDownStep(), second - 1);
        advance(0.1f);
        EXPECT_EQ(screen->getCountDownStep(), second);
    }
    EXPECT_EQ(audio().count(AudioOp::PlayMusic), 0u);
    EXPECT_FALSE(screen->isPlaying());
    advance(1.0f);
    EXPECT_TRUE(screen->isPlaying());
    ASSERT_EQ(audio().count(AudioOp::PlayMusic), 1u);
    EXPECT_EQ(lastPath(AudioOp::PlayMusic), engine::FileUtils::instance().fullPathForFilename("songs/night_train.mp3"));
    for (const auto& e : audio().events()) {
        if (e.op == AudioOp::PlayMusic) {
            EXPECT_TRUE(e.loop);
        }
    }
    EXPECT_LT(screen->getSongTime(), 0.05f);
}

TEST_F(GameSceneTest, RefusedSongsGoBackToTheChooser) {
    const std::string good = packagedText("night_train.dat");
    ASSERT_FALSE(good.empty());
    writeCacheFile("good.dat", good);
    writeCacheFile("cut.dat", good.substr(0, good.find("50|58|8|16") + 5));  // cut inside a record
    writeCacheFile("short.dat", "100|80|4|5|7#0.95|0.85|0.7#0.8|0.5|0.3");
    writeCacheFile("nan.dat", dataText(1, "1|2|3|nan|1|0"));
    StringTable shortRow = songRow("good.dat");
    shortRow[0].pop_back();

    const struct { const char* what; StringTable rows; const char* reason; } cases[] = {
        {"no rows", {}, "fields"},
        {"row of 11 fields", shortRow, "fields"},
        {"data name with a folder", songRow("../good.dat"), "unsafe file name"},
        {"music name with a folder", songRow("good.dat", "1", "a/b.mp3"), "unsafe file name"},
        {"empty data name", songRow(""), "unsafe file name"},
        {"dot-dot", songRow(".."), "unsafe file name"},
        {"missing file", songRow("absent.dat"), "cannot be read"},
        {"file cut inside a record", songRow("cut.dat"), "malformed"},
        {"three records", songRow("short.dat"), "malformed"},
        {"not a number", songRow("nan.dat"), "malformed"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(enter(songRow("good.dat")), nullptr);
        const size_t mark = logLines().size();
        GameApp::ChangeScene(SceneId::kGame, c.rows);
        frames(1);
        EXPECT_NE(dynamic_cast<ChooseSongScene*>(runningLayer()), nullptr) << c.what;
        EXPECT_TRUE(loggedSince(mark, "song refused")) << c.what;
        EXPECT_TRUE(loggedSince(mark, c.reason)) << c.what;
    }
}

}  // namespace


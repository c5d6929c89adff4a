// What the play screen may show is ready before its count-down ends: with frames drawn,
// every picture that notes, the spinner, the combo and the panels use is read, decoded and
// copied for the renderer by then, and making them later reads no file; without drawing nothing is decoded, and the
// base layer's pictures that the play screen hides never decode.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "engine/graphics/TextureCache.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ParticleDefinitionCache.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/render/Renderer.h"
#include "notes/KeyBubble.h"
#include "notes/NotePictures.h"
#include "notes/SingleBubble.h"
#include "notes/SliderBubble.h"
#include "notes/Spiner.h"
#include "play/Combo.h"
#include "play/PauseMenu.h"
#include "play/PauseMenuSDK.h"
#include "play/PlayAssets.h"
#include "play/PlayRunner.h"
#include "play/ResultPanel.h"
#include "play/ResultPanelSDK.h"

using engine::RefPtr;
using engine::TextureCache;

namespace {

// The base layer's pictures that the play screen hides when it is built.
constexpr const char* kHiddenBasePictures[] = {"bg_main_1.png", "bg_main_3.png", "back.png"};

bool isPicture(const std::string& file) { return file.find(".png") != std::string::npos; }

// The pictures of `node` and everything under it.
void collectPictures(const engine::Node& node, std::vector<engine::Texture*>& out) {
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node); sprite && sprite->getTexture())
        out.push_back(sprite->getTexture());
    if (const auto* atlas = dynamic_cast<const engine::LabelAtlas*>(&node); atlas && atlas->getTexture())
        out.push_back(atlas->getTexture());
    if (const auto* bar = dynamic_cast<const engine::ProgressTimer*>(&node); bar && bar->getSprite())
        collectPictures(*bar->getSprite(), out);
    for (const auto& child : node.getChildren()) collectPictures(*child, out);
}

class PlayAssetsTest : public GameSceneFixture {
protected:
    void TearDown() override {
        engine::Director::getInstance()->setRenderer(nullptr);
        renderer.reset();
        GameSceneFixture::TearDown();
    }
    // Enters a packaged song, drawing every frame or not, and runs its count-down.
    GameScene* playThroughCountDown(bool drawn) {
        renderer = drawn ? engine::Renderer::createSoftware(800, 480) : nullptr;
        engine::Director::getInstance()->setRenderer(renderer.get());
        std::string reason;
        EXPECT_TRUE(PlayRunner::enterPackagedSong("night_train.dat", reason)) << reason;
        frames(1);
        auto* screen = dynamic_cast<GameScene*>(runningLayer());
        if (!screen) return nullptr;
        for (int frame = 0; frame < 10 * 60 && !screen->isPlaying(); ++frame) frames(1);
        EXPECT_TRUE(screen->isPlaying());
        return screen;
    }
    // One of everything the screen can put up after its count-down, made off the screen.
    static std::vector<RefPtr<engine::Node>> everythingShownLater() {
        const ResultRecord record{};
        std::vector<RefPtr<engine::Node>> nodes;
        for (int colour = 0; colour < 3; ++colour)
            for (int kind = 0; kind < 2; ++kind) {
                nodes.emplace_back(SingleBubble::create(BubbleRole::ROLE_TAP, 1, colour, kind, 2));
                nodes.emplace_back(KeyBubble::create(1, colour, kind));
                nodes.emplace_back(SliderBubble::create(1, colour, kind, colour, 0.f, true, 2));
            }
        nodes.emplace_back(Spiner::create(3));
        nodes.emplace_back(Combo::create(123));
        nodes.emplace_back(Combo::create(456));
        nodes.emplace_back(Combo::create(789));
        nodes.emplace_back(Combo::create(0));
        nodes.emplace_back(PauseMenu::create());
        nodes.emplace_back(PauseMenuSDK::create());
        for (bool win : {true, false}) {
            nodes.emplace_back(ResultPanel::create(record, win));
            nodes.emplace_back(ResultPanelSDK::create(record, win));
        }
        return nodes;
    }
    std::unique_ptr<engine::Renderer> renderer;
};

TEST_F(PlayAssetsTest, DrawnEverythingShownLaterIsReadAndDecodedWhenTheCountDownEnds) {
    ASSERT_NE(playThroughCountDown(true), nullptr);
    for (const std::string& file : PlayAssets::files()) {
        if (!isPicture(file)) continue;
        RefPtr<engine::Texture> texture = TextureCache::instance().textureForKey(file);
        ASSERT_NE(texture, nullptr) << file;
        EXPECT_TRUE(texture->isDecoded()) << file;
        EXPECT_NE(texture->deviceCopy().handle, nullptr) << file << ": the renderer's copy is made too";
    }
    const size_t pictures = TextureCache::instance().size();
    const size_t definitions = engine::ParticleDefinitionCache::instance().size();

    std::vector<engine::Texture*> used;
    for (const auto& node : everythingShownLater()) {
        ASSERT_NE(node, nullptr);
        collectPictures(*node, used);
    }
    EXPECT_TRUE(engine::ParticleSystem::create(NOTE_RING_EFFECT));
    EXPECT_EQ(TextureCache::instance().size(), pictures) << "no picture is read after the count-down";
    EXPECT_EQ(engine::ParticleDefinitionCache::instance().size(), definitions) << "nor the hit effect's definition";
    for (engine::Texture* texture : used) {
        EXPECT_TRUE(texture->isDecoded()) << texture->name();
        EXPECT_NE(texture->deviceCopy().handle, nullptr) << texture->name();
    }
}

TEST_F(PlayAssetsTest, HiddenBasePicturesNeverDecode) {
    for (bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "not drawn");
        TextureCache::instance().removeAllTextures();
        ASSERT_NE(playThroughCountDown(drawn), nullptr);
        advance(2.f);
        for (const char* picture : kHiddenBasePictures) {
            RefPtr<engine::Texture> texture = TextureCache::instance().textureForKey(picture);
            ASSERT_NE(texture, nullptr) << picture;
            EXPECT_FALSE(texture->isDecoded()) << picture;
        }
    }
}

TEST_F(PlayAssetsTest, UndrawnNothingDecodesButEverythingIsRead) {
    ASSERT_NE(playThroughCountDown(false), nullptr);
    for (const std::string& file : PlayAssets::files()) {
        if (!isPicture(file)) continue;
        RefPtr<engine::Texture> texture = TextureCache::instance().textureForKey(file);
        ASSERT_NE(texture, nullptr) << file;
        EXPECT_FALSE(texture->isDecoded()) << file;
    }
}

}  // namespace

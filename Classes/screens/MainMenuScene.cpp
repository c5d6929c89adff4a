#include "screens/MainMenuScene.h"

#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/ScreenMetrics.h"
#include "engine/core/Director.h"
#include "ui/MyMenuItemSprite.h"

namespace {
constexpr const char* kStartPicture = "bg_main_2.png";
constexpr float kStartOffsetX = -10.f;
constexpr float kStartOffsetY = -40.f;
}  // namespace

engine::RefPtr<engine::Scene> MainMenuScene::scene() {
    engine::RefPtr<MainMenuScene> layer = create();
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<MainMenuScene> MainMenuScene::create() {
    engine::RefPtr<MainMenuScene> layer = engine::makeRef<MainMenuScene>();
    return layer->init() ? layer : nullptr;
}

bool MainMenuScene::init() {
    if (!BaseLayer::init()) return false;
    backMenu->setVisible(false);
    maskSprite->setVisible(false);
    engine::RefPtr<engine::MenuItemSprite> start = MyMenuItemSprite::create(
        kStartPicture, MyMenuItemSprite::kStandardRatio, this, &MainMenuScene::mainMenuCallback);
    engine::RefPtr<engine::Menu> startMenu = engine::Menu::create();
    startMenu->setPosition(0, 0);
    if (start) {
        start->setPosition(SCREEN_WIDTH / 2 + kStartOffsetX, SCREEN_HEIGHT / 2 + kStartOffsetY);
        startMenu->addChild(start, 0, kStartButtonTag);
    }
    addChild(startMenu, kStartMenuZ);
    setKeypadEnabled(true);
    GameApp::playBgMusic();
    return true;
}

void MainMenuScene::mainMenuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kStartButtonTag) return;
    GameApp::playButtonEffect();
    GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
}

void MainMenuScene::keyBackClicked() { engine::Director::getInstance()->end(); }

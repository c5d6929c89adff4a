#include "play/PauseMenu.h"

#include "engine/base/Log.h"
#include "engine/nodes/Menu.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "play/PanelHost.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Pictures.h"

namespace {
constexpr const char* kBackgroundPicture = "bg_pause.png";
constexpr float kBackgroundScale = 0.8f;
constexpr float kBackgroundY = 20.f;
constexpr int kItemZ = 1;
}  // namespace

engine::RefPtr<PauseMenu> PauseMenu::create() {
    engine::RefPtr<PauseMenu> panel = engine::makeRef<PauseMenu>();
    return panel->init() ? panel : nullptr;
}

bool PauseMenu::init() {
    if (!Sprite::init()) return false;
    engine::RefPtr<engine::Sprite> background = spriteOrPlaceholder(kBackgroundPicture);
    background->setScale(kBackgroundScale);
    background->setPosition(0, kBackgroundY);
    addChild(background);
    engine::RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    for (const Item& item : items()) {
        engine::RefPtr<engine::MenuItemSprite> button =
            MyMenuItemSprite::create(item.picture, kButtonRatio, this, &PauseMenu::menuCallback);
        if (!button) continue;  // logged
        button->setPosition(0, item.y);
        menu->addChild(button, kItemZ, item.tag);
    }
    addChild(menu);
    return true;
}

std::vector<PauseMenu::Item> PauseMenu::items() const {
    return {
        {kResumeTag, "btn_pause_back.png", 110},
        {kRestartTag, "btn_pause_restart.png", 50},
        {kChooseSongTag, "btn_pause_to_choose_song.png", -10},
        {kMainMenuTag, "btn_pause_to_main.png", -70},
    };
}

PanelHost* PauseMenu::host() const { return dynamic_cast<PanelHost*>(getParent()); }

void PauseMenu::menuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    PanelHost* screen = host();
    if (!item || !screen) {
        engine::log("PauseMenu: a choice without a play screen is ignored");
        return;
    }
    GameApp::playButtonEffect();
    // The choices below remove this panel from the screen; it stays alive until they return.
    const engine::RefPtr<PauseMenu> keep(this);
    switch (item->getTag()) {
        case kResumeTag:
            screen->setPauseAllowed(true);
            screen->resumeGame();
            setVisible(false);
            removeFromParent(true);
            break;
        case kRestartTag:
            screen->resumeGame();
            screen->restartGame();
            break;
        case kChooseSongTag:
            screen->clearScreen();
            GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
            break;
        case kMainMenuTag:
            screen->clearScreen();
            leaveToMainMenu();
            break;
        default:
            break;
    }
}

void PauseMenu::leaveToMainMenu() { GameApp::ChangeScene(SceneId::kMainMenu); }

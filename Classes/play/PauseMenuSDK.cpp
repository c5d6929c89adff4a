#include "play/PauseMenuSDK.h"

#include "net/MyUtils.h"

engine::RefPtr<PauseMenuSDK> PauseMenuSDK::create() {
    engine::RefPtr<PauseMenuSDK> panel = engine::makeRef<PauseMenuSDK>();
    return panel->init() ? panel : nullptr;
}

std::vector<PauseMenu::Item> PauseMenuSDK::items() const {
    return {
        {kResumeTag, "btn_pause_back.png", 80},
        {kRestartTag, "btn_pause_restart.png", 20},
        {kMainMenuTag, "btn_pause_to_main.png", -40},
    };
}

void PauseMenuSDK::leaveToMainMenu() { MyUtils::shareMyUtils()->j_onPauseBack(); }

#include "play/ResultPanelSDK.h"

#include "net/MyUtils.h"

engine::RefPtr<ResultPanelSDK> ResultPanelSDK::create(const ResultRecord& result, bool win) {
    engine::RefPtr<ResultPanelSDK> panel = engine::makeRef<ResultPanelSDK>(result, win);
    return panel->init() ? panel : nullptr;
}

std::vector<ResultPanel::Button> ResultPanelSDK::buttons() const {
    return {
        {kRestartTag, "btn_restart.png", -90},
        {kMainMenuTag, "btn_to_main.png", 90},
    };
}

void ResultPanelSDK::leaveToMainMenu() {
    const ResultRecord& r = getResult();
    MyUtils::shareMyUtils()->j_onGameFinish(
        {r.score, r.maxCombo, r.misses, r.gradeMedal, r.comboMedal, r.hitMedal});
}

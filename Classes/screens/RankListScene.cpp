#include "screens/RankListScene.h"

#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "ui/ListType.h"
#include "ui/Loading.h"
#include "ui/MyListView.h"
#include "ui/MyTab.h"
#include "ui/Pictures.h"
#include "ui/SlicedPanel.h"

namespace {

constexpr const char* kFont = "黑体";
constexpr const char* kTodayTabPicture = "tab_rank_today.png";
constexpr const char* kTotalTabPicture = "tab_rank_total.png";
constexpr const char* kPanelPicture = "bg_info.png";
constexpr const char* kLogoPicture = "logo_rank.png";
constexpr const char* kDividerPicture = "divider.png";
constexpr float kPanelX = 400.f;
// The framing panel's vertical centre.
constexpr float kPanelCentreY = 210.f;
constexpr float kTitleScale = 0.83f;
constexpr float kTitleY = 360.f;
constexpr float kDecorationScale = 0.7f;
constexpr engine::Vec2 kLogoPosition{200, 410};
constexpr engine::Vec2 kDividerPosition{423, 340};
constexpr float kListGap = 0.f;

struct Title {
    const char* picture;
    float x;
};
constexpr Title kTitles[] = {
    {"title_r_table_rank.png", 270}, {"title_r_table_nickname.png", 410}, {"title_r_table_score.png", 570}};

bool isSeparator(const std::vector<std::string>& row) {
    return !row.empty() && row.front() == RankListScene::kSeparator;
}

// A table worth showing: its first row names a player.
bool hasRows(const StringTable& rows) { return !rows.empty() && !rows.front().empty() && !rows.front()[0].empty(); }

}  // namespace

StringTable RankListScene::todayDatas;
StringTable RankListScene::totalDatas;

void RankListScene::keepRankings(const StringTable& rows) {
    if (rows.empty()) return;
    todayDatas.clear();
    totalDatas.clear();
    StringTable* target = &todayDatas;
    for (const std::vector<std::string>& row : rows) {
        if (isSeparator(row)) {
            target = &totalDatas;
            continue;
        }
        target->push_back(row);
    }
}

engine::RefPtr<engine::Scene> RankListScene::scene(const StringTable& rows) {
    keepRankings(rows);
    engine::RefPtr<RankListScene> layer = create();
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<RankListScene> RankListScene::create() {
    engine::RefPtr<RankListScene> layer = engine::makeRef<RankListScene>();
    return layer->init() ? layer : nullptr;
}

bool RankListScene::init() {
    if (!BaseLayer::init()) return false;
    clipBackground(kClipTop, kClipBottom);
    tab = MyTab::create(kTodayTabPicture, kTotalTabPicture, kTabOffset, false);
    if (!tab) return false;
    tab->setEnabled(false);
    tab->setPosition(kTabPosition);
    addChild(tab, kListZ);
    addPanel();
    addDecoration();
    tab->setEnabled(true);
    refreshCallback();
    return true;
}

void RankListScene::addPanel() {
    SlicedPanel{kPanelPicture, kPanelScale, {kPanelX, kPanelCentreY}, kPanelTopRows, kPanelBottomRows,
                kPanelFrontZ, kPanelBackZ}
        .addTo(*this);
}

void RankListScene::addDecoration() {
    auto add = [this](const char* picture, float scale, engine::Vec2 at) {
        engine::RefPtr<engine::Sprite> sprite = spriteOrPlaceholder(picture);
        sprite->setScale(scale);
        sprite->setPosition(at);
        addChild(sprite, kDecorationZ);
    };
    for (const Title& title : kTitles) add(title.picture, kTitleScale, {title.x, kTitleY});
    add(kLogoPicture, kDecorationScale, kLogoPosition);
    add(kDividerPicture, kDecorationScale, kDividerPosition);
}

void RankListScene::refreshCallback() {
    if (todayList) return;
    showTable(todayDatas, todayList);
}

void RankListScene::tabCallback(int chosen) {
    GameApp::playButtonEffect();
    if (chosen == kTodayTab) showTable(todayDatas, todayList);
    if (chosen == kTotalTab) showTable(totalDatas, totalList);
}

void RankListScene::showTable(const StringTable& rows, engine::RefPtr<MyListView>& slot) {
    clearTable();
    if (!hasRows(rows)) {
        showEmptyLabel();
        return;
    }
    slot = MyListView::create(TABLE_RANK, kListGap, rows, clipHeight, kClipBottom);
    if (!slot) return;
    slot->setInitPos(kListHome);
    addChild(slot, kListZ);
}

void RankListScene::clearTable() {
    for (engine::RefPtr<MyListView>* list : {&todayList, &totalList}) {
        if (*list) (*list)->removeFromParent();
        *list = nullptr;
    }
    if (emptyLabel) emptyLabel->removeFromParent();
    emptyLabel = nullptr;
}

void RankListScene::showEmptyLabel() {
    emptyLabel = engine::Label::create(GlobalData::text(kEmptyText), kFont, kEmptyFontSize);
    if (!emptyLabel) return;
    emptyLabel->setColor(engine::Color3B::black());
    // The label hangs below its point: centred there, it reached up into the divider at y 340.
    emptyLabel->setAnchorPoint({0.5f, 1.f});
    emptyLabel->setPosition(kEmptyLabelPosition);
    addChild(emptyLabel, kDecorationZ);
}

void RankListScene::mainMenuCallback(engine::Ref* sender) {
    if (loading && loading->isVisible()) return;
    GameApp::playButtonEffect();
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && item->getTag() == kBackButtonTag) GameApp::ChangeScene(SceneId::kMainMenu);
}

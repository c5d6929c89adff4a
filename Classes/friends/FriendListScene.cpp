#include "friends/FriendListScene.h"

#include "engine/base/Log.h"
#include "friends/FriendInfo.h"
#include "friends/FriendScreenParts.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "ui/ListType.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"
#include "ui/MyListView.h"

namespace {

constexpr const char* kTitleBand = "bg_title_middle.png";
constexpr const char* kTitle = "title_friend.png";
constexpr float kTitleDrop = 10.f;
constexpr float kBottomMargin = 0.f;
constexpr size_t kGameIdField = 0;

// A table worth listing: its first row names a player.
bool hasFriends(const StringTable& rows) {
    return !rows.empty() && !rows.front().empty() && !rows.front()[kGameIdField].empty();
}

}  // namespace

int FriendListScene::pageNumber = 1;

engine::RefPtr<engine::Scene> FriendListScene::scene(const StringTable&) {
    engine::RefPtr<FriendListScene> layer = create();
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer, kLayerZ, kLayerTag);
    return scene;
}

engine::RefPtr<FriendListScene> FriendListScene::create() {
    engine::RefPtr<FriendListScene> layer = engine::makeRef<FriendListScene>();
    return layer->init() ? layer : nullptr;
}

bool FriendListScene::init() {
    if (!BaseLayer::init()) return false;
    state = Idle;
    selected = 0;
    shownRows = MyHttpUtils::friendListDatas;
    const float bandHeight = FriendScreenParts::addTitle(*this, kTitleBand, kTitle, kTitleDrop);
    clipBackground(bandHeight + kClipBelowBand);
    refreshCallback();
    return true;
}

bool FriendListScene::isLoading() const { return loading && loading->isVisible(); }

engine::RefPtr<MyListView> FriendListScene::makeList() const {
    return MyListView::create(LIST_FRIENDS, FriendScreenParts::kListGap, true, shownRows, clipHeight, kBottomMargin);
}

void FriendListScene::itemClickCallback(int index) {
    if (isLoading() || index < 0 || static_cast<size_t>(index) >= shownRows.size()) return;
    loading->show();
    selected = index;
    GameApp::playButtonEffect();
    MyHttpUtils::userSongDatas.clear();
    state = DetailsWanted;
    sendReqs();
}

void FriendListScene::loadmoreCallback() {
    if (isLoading()) return;
    state = NextPageWanted;
    sendReqs();
}

void FriendListScene::sendReqs() {
    if (state == DetailsWanted) {
        const std::vector<std::string>& row = shownRows[static_cast<size_t>(selected)];
        RequestCatalog::prepareFriendInfo(row.empty() ? std::string() : row[kGameIdField]);
        sendRequest();
    }
    if (state == NextPageWanted) {
        loading->show();
        const size_t first = static_cast<size_t>(pageNumber) * FriendInfo::kPageSize;
        RequestCatalog::prepareFriendList(FriendInfo::joinIds(FriendInfo::friendsInGame, first, FriendInfo::kPageSize));
        sendRequest();
    }
}

void FriendListScene::refreshCallback() {
    engine::log("refreshCallback");
    if (NetDatas::retValue != 0) {
        showRetryDialog();
        return;
    }
    switch (state) {
        case Idle: showFirstRows(); break;
        case DetailsWanted: openFriendInfo(); break;
        case NextPageWanted: showNextPage(); break;
        default: break;
    }
    if (isLoading()) loading->hide();
}

void FriendListScene::showFirstRows() {
    if (!hasFriends(shownRows)) {
        nobodyLabel = FriendScreenParts::addNotice(*this, GlobalData::text(kNobodyText), kNobodyPosition);
        return;
    }
    FriendScreenParts::replaceList(*this, list, makeList());
}

void FriendListScene::openFriendInfo() {
    StringTable info{shownRows[static_cast<size_t>(selected)]};
    info.insert(info.end(), MyHttpUtils::userSongDatas.begin(), MyHttpUtils::userSongDatas.end());
    MyHttpUtils::friendInfoDatas = info;
    GameApp::ChangeScene(SceneId::kFriendInfoList, info);
    state = Idle;
}

void FriendListScene::showNextPage() {
    ++pageNumber;
    shownRows = MyHttpUtils::friendListDatas;
    FriendScreenParts::replaceList(*this, list, makeList());
}

void FriendListScene::showRetryDialog() {
    dialog = MyDialog::create("bg_dialog.png", "btn_retry.png", "btn_cancle.png", GlobalData::text(kFailureText),
                              kRetryDialogKind);
    if (dialog) addChild(dialog, FriendScreenParts::kDecorationZ);
    loading->hide();
    setButtonsEnable(false);
}

void FriendListScene::tabCallback(int button, int kind) {
    dialog = nullptr;
    setButtonsEnable(true);
    if (kind != kRetryDialogKind) return;
    if (button != MyDialog::kFirstButtonTag) {
        state = Idle;
        return;
    }
    if (state == DetailsWanted) loading->show();
    sendReqs();
}

void FriendListScene::mainMenuCallback(engine::Ref* sender) {
    if (isLoading()) return;
    GameApp::playButtonEffect();
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && item->getTag() == kBackButtonTag) GameApp::ChangeScene(SceneId::kFriendMain);
}

void FriendListScene::setButtonsEnable(bool enabled) {
    if (backMenu) backMenu->setEnabled(enabled);
    if (list) list->setEnabled(enabled);
}

#include "friends/FriendRecommand.h"

#include "friends/FriendScreenParts.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyUtils.h"
#include "ui/ListType.h"
#include "ui/Loading.h"
#include "ui/MyListView.h"

namespace {
constexpr const char* kTitleBand = "bg_title_middle.png";
constexpr const char* kTitle = "title_friend_recommend.png";
constexpr float kTitleDrop = 10.f;
constexpr float kClipBelowBand = 15.f;
constexpr size_t kHostIdField = 1;
constexpr float kToastSeconds = 2.f;
}  // namespace

StringTable FriendRecommand::friendDatas;

engine::RefPtr<engine::Scene> FriendRecommand::scene(const StringTable& rows) {
    engine::RefPtr<FriendRecommand> layer = create(rows);
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<FriendRecommand> FriendRecommand::create(const StringTable& rows) {
    FriendScreenParts::keepLongerTable(friendDatas, rows);
    engine::RefPtr<FriendRecommand> layer = engine::makeRef<FriendRecommand>();
    return layer->init() ? layer : nullptr;
}

bool FriendRecommand::init() {
    if (!BaseLayer::init()) return false;
    clipBackground(FriendScreenParts::addTitle(*this, kTitleBand, kTitle, kTitleDrop) + kClipBelowBand, 0);
    refreshCallback();
    return true;
}

void FriendRecommand::refreshCallback() {
    if (friendDatas.empty()) {
        if (!nobodyLabel) nobodyLabel = FriendScreenParts::addNotice(*this, GlobalData::text(kNobodyText), kNobodyPosition);
        return;
    }
    FriendScreenParts::replaceList(*this, list, MyListView::create(LIST_RECOMMEND, FriendScreenParts::kListGap, friendDatas, clipHeight));
}

int FriendRecommand::toastText(int status) { return status == 0 || status == 1 ? kRequestSentText : kFailureText; }

void FriendRecommand::itemClickCallback(int index) {
    GameApp::playButtonEffect();
    if (index < 0 || static_cast<size_t>(index) >= friendDatas.size()) return;
    const int status = MyUtils::shareMyUtils()->j_sendRequest(friendDatas[static_cast<size_t>(index)][kHostIdField]);
    showToast(GlobalData::text(toastText(status)), kToastSeconds);
}

void FriendRecommand::mainMenuCallback(engine::Ref* sender) {
    if (loading && loading->isVisible()) return;
    GameApp::playButtonEffect();
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && item->getTag() == kBackButtonTag) GameApp::ChangeScene(SceneId::kFriendMain);
}

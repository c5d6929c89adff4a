#include "friends/FriendInviteInside.h"

#include "friends/FriendInfo.h"
#include "friends/FriendMain.h"
#include "friends/FriendScreenParts.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyUtils.h"
#include "ui/ListType.h"
#include "ui/Loading.h"
#include "ui/MyListView.h"

namespace {
constexpr const char* kTitleBand = "bg_title_long.png";
constexpr const char* kTitle = "title_friend_invite_inside.png";
constexpr float kTitleDrop = 15.f;
constexpr float kClipBelowBand = 15.f;
constexpr float kBottomMargin = 0.f;
constexpr size_t kHostIdField = 1;
constexpr float kToastSeconds = 2.f;
}  // namespace

StringTable FriendInviteInside::friendDatas;

engine::RefPtr<engine::Scene> FriendInviteInside::scene(const StringTable& rows) {
    engine::RefPtr<FriendInviteInside> layer = create(rows);
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<FriendInviteInside> FriendInviteInside::create(const StringTable& rows) {
    FriendScreenParts::keepLongerTable(friendDatas, rows);
    engine::RefPtr<FriendInviteInside> layer = engine::makeRef<FriendInviteInside>();
    return layer->init() ? layer : nullptr;
}

bool FriendInviteInside::init() {
    if (!BaseLayer::init()) return false;
    clipBackground(FriendScreenParts::addTitle(*this, kTitleBand, kTitle, kTitleDrop) + kClipBelowBand);
    pageNumber = 1;
    refreshCallback();
    return true;
}

engine::RefPtr<MyListView> FriendInviteInside::makeList() const {
    return MyListView::create(LIST_INVITE, FriendScreenParts::kListGap, true, friendDatas, clipHeight, kBottomMargin);
}

void FriendInviteInside::refreshCallback() {
    if (friendDatas.empty() || friendDatas.front().empty()) {
        if (!nobodyLabel) nobodyLabel = FriendScreenParts::addNotice(*this, GlobalData::text(kNobodyText), kNobodyPosition);
        return;
    }
    FriendScreenParts::replaceList(*this, list, makeList());
}

void FriendInviteInside::loadmoreCallback() {
    ++pageNumber;
    // Continues after the rows kept, which are the first records of friendsOutGame.
    const size_t first = friendDatas.size();
    for (size_t i = first; i < FriendInfo::friendsOutGame.size() && i < first + FriendInfo::kPageSize; ++i)
        friendDatas.push_back(FriendMain::invitationRow(FriendInfo::friendsOutGame[i]));
    if (!list) return;
    FriendScreenParts::replaceList(*this, list, makeList());
}

int FriendInviteInside::toastText(int status) {
    if (status == 1) return kInvitationSentText;
    if (status == 0) return kFailureText;
    return kNoToast;
}

void FriendInviteInside::itemClickCallback(int index) {
    GameApp::playButtonEffect();
    if (index < 0 || static_cast<size_t>(index) >= friendDatas.size()) return;
    const int text = toastText(MyUtils::shareMyUtils()->j_sendInvite(friendDatas[static_cast<size_t>(index)][kHostIdField]));
    if (text != kNoToast) showToast(GlobalData::text(text), kToastSeconds);
}

void FriendInviteInside::mainMenuCallback(engine::Ref* sender) {
    if (loading && loading->isVisible()) return;
    GameApp::playButtonEffect();
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && item->getTag() == kBackButtonTag) GameApp::ChangeScene(SceneId::kFriendMain);
}

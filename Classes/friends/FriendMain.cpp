#include "friends/FriendMain.h"

#include "engine/actions/MoveActions.h"
#include "engine/base/Log.h"
#include "friends/FriendInfo.h"
#include "friends/FriendListScene.h"
#include "friends/FriendScreenParts.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "net/MyHttpUtils.h"
#include "net/MyUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"
#include "ui/MyMenuItemSprite.h"

namespace {

constexpr const char* kTitleBand = "bg_title_middle.png";
constexpr const char* kTitle = "title_friend.png";
constexpr float kTitleDrop = 10.f;
constexpr const char* kButtonPicture = "btn_bg.png";
constexpr size_t kHostIdColumn = 1;

// A button of the hub: its content picture and tag, and the side it slides in from.
struct HubButton {
    const char* content;
    int tag;
    bool fromRight;
};
constexpr HubButton kButtons[] = {
    {"btn_friend.png", FriendMain::kFriendListTag, true},
    {"btn_friend_recommend.png", FriendMain::kRecommandTag, false},
    {"btn_friend_invite_inside.png", FriendMain::kInviteTag, true},
};

// The player's own host account id: the user row's column 1, or the host's answer while
// the user row does not carry it yet.
std::string ownHostId() {
    if (!UserInfo::userInfo.empty() && UserInfo::userInfo.front().size() > kHostIdColumn &&
        !UserInfo::userInfo.front()[kHostIdColumn].empty())
        return UserInfo::userInfo.front()[kHostIdColumn];
    return std::to_string(MyUtils::shareMyUtils()->j_getSelfUid());
}

}  // namespace

engine::RefPtr<engine::Scene> FriendMain::scene() {
    engine::RefPtr<FriendMain> layer = create();
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<FriendMain> FriendMain::create() {
    engine::RefPtr<FriendMain> layer = engine::makeRef<FriendMain>();
    return layer->init() ? layer : nullptr;
}

bool FriendMain::init() {
    if (!BaseLayer::init()) return false;
    state = Idle;
    FriendScreenParts::addTitle(*this, kTitleBand, kTitle, kTitleDrop);
    addButtons();
    hostFriendText = MyUtils::shareMyUtils()->j_getFriendList();
    schedule(&FriendMain::loadFriendDatas);
    return true;
}

void FriendMain::addButtons() {
    menu = engine::Menu::create();
    menu->setPosition(0, 0);
    float y = kFirstButtonY;
    for (const HubButton& button : kButtons) {
        engine::RefPtr<engine::MenuItemSprite> item = MyMenuItemSprite::create(
            kButtonPicture, button.content, kButtonScale, this, &FriendMain::mainMenuCallback, 0.f);
        if (!item) continue;
        item->setTag(button.tag);
        const engine::Size size = item->getContentSize() * kButtonScale;
        item->setPosition(button.fromRight ? SCREEN_WIDTH + size.width / 2 : -size.width / 2, y);
        item->runAction(engine::MoveTo::create(kSlideSeconds, {SCREEN_WIDTH / 2, y}));
        menu->addChild(item);
        y -= size.height + kButtonSpacing;
    }
    addChild(menu, FriendScreenParts::kDecorationZ);
}

void FriendMain::loadFriendDatas(float) {
    if (!hostFriendText.empty()) FriendInfo::sortFriends(hostFriendText);
    unschedule(&FriendMain::loadFriendDatas);
}

void FriendMain::mainMenuCallback(engine::Ref* sender) {
    GameApp::playButtonEffect();
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    switch (item->getTag()) {
        case kBackButtonTag: GameApp::ChangeScene(SceneId::kMainMenu); return;
        case kFriendListTag: state = FriendListWanted; break;
        case kRecommandTag: state = RecommandWanted; break;
        case kInviteTag: state = InviteWanted; break;
        default: return;
    }
    sendReqs();
}

void FriendMain::sendReqs() {
    switch (state) {
        case FriendListWanted: sendFriendList(); break;
        case RecommandWanted: sendRecommandList(); break;
        case InviteWanted: openInvitations(); break;
        default: break;
    }
}

void FriendMain::sendFriendList() {
    setButtonsEnable(false);
    loading->show();
    MyHttpUtils::friendListDatas.clear();
    RequestCatalog::prepareFriendListFirstPage(FriendInfo::joinIds(FriendInfo::friendsInGame, 0, FriendInfo::kPageSize));
    sendRequest();
}

void FriendMain::sendRecommandList() {
    MyHttpUtils::friendRecommandDatas.clear();
    setButtonsEnable(false);
    loading->show();
    std::string ids = FriendInfo::joinIds(FriendInfo::friendsInGame, 0, FriendInfo::friendsInGame.size());
    if (!ids.empty()) ids += "|";
    RequestCatalog::prepareRecommandList(ids + ownHostId());
    sendRequest();
}

std::vector<std::string> FriendMain::invitationRow(const std::vector<std::string>& record) {
    std::vector<std::string> row{""};
    for (size_t i = 0; i < FriendInfo::kPlaysField; ++i) row.push_back(i < record.size() ? record[i] : "");
    return row;
}

void FriendMain::openInvitations() {
    setButtonsEnable(false);
    loading->show();
    StringTable rows;
    for (size_t i = 0; i < FriendInfo::friendsOutGame.size() && i < FriendInfo::kPageSize; ++i)
        rows.push_back(invitationRow(FriendInfo::friendsOutGame[i]));
    GameApp::ChangeScene(SceneId::kFriendInviteInside, rows);
}

void FriendMain::refreshCallback() {
    if (NetDatas::retValue != 0) {
        showRetryDialog();
        return;
    }
    setButtonsEnable(true);
    if (state == FriendListWanted) {
        FriendListScene::pageNumber = 1;
        GameApp::ChangeScene(SceneId::kFriendList, MyHttpUtils::friendListDatas);
    }
    if (state == RecommandWanted) GameApp::ChangeScene(SceneId::kFriendRecommand, MyHttpUtils::friendRecommandDatas);
    state = Idle;
    loading->hide();
}

void FriendMain::showRetryDialog() {
    dialog = MyDialog::create("bg_dialog.png", "btn_retry.png", "btn_cancle.png", GlobalData::text(kFailureText),
                              kRetryDialogKind);
    if (dialog) addChild(dialog, FriendScreenParts::kDecorationZ);
    loading->hide();
    setButtonsEnable(false);
}

void FriendMain::tabCallback(int button, int kind) {
    dialog = nullptr;
    setButtonsEnable(true);
    if (kind != kRetryDialogKind) return;
    if (button == MyDialog::kFirstButtonTag)
        sendReqs();
    else
        state = Idle;
}

void FriendMain::setButtonsEnable(bool enabled) {
    if (menu) menu->setEnabled(enabled);
    if (backMenu) backMenu->setEnabled(enabled);
}

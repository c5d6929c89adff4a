#include "screens/MainMenuScene.h"

#include <iterator>
#include <utility>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "net/MyHttpUtils.h"
#include "net/MyUtils.h"
#include "net/NetDatas.h"
#include "net/PlayerKeyStore.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "screens/CalibrationScene.h"
#include "screens/Help.h"
#include "screens/RankListScene.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"
#include "ui/MyLazyImageView.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Pictures.h"

using engine::RefPtr;
using engine::Vec2;

int MainMenuScene::refreshStep = MainMenuScene::kUserInfoStep;
float MainMenuScene::connectionWait = 0.f;
int MainMenuScene::qexUid = 0;
int MainMenuScene::qexCoin = 0;
std::string MainMenuScene::nickname;
std::string MainMenuScene::avatarUrl;

namespace {

constexpr const char* kFont = "黑体";
constexpr float kFontSize = 17.f;
constexpr const char* kScoreFallback = "score";
constexpr int kScoreCaptionText = 0;
constexpr float kNicknameWidth = 80.f;
constexpr float kButtonRatio = 0.83f;
constexpr float kPulseScale = 1.05f;
constexpr float kPulseLargeScale = 1.08f;
constexpr float kPulseSeconds = 2.5f;
constexpr float kBlinkSeconds = 1.f;
constexpr float kDrawerOpenX = -136.f;  // times SCREEN_RATIO
// Between the calibration and settings buttons, and between them and the rank button.
constexpr float kSettingsButtonGap = 6.f;
constexpr int kUserPanelZ = 600;
constexpr int kNicknameZ = 600;
constexpr int kAvatarZ = 600;
// Columns of the user row.
constexpr size_t kNicknameColumn = 2;
constexpr size_t kAvatarColumn = 5;
// A user row with no more fields than this holds no display values.
constexpr size_t kIdOnlyFields = 2;
constexpr const char* kRankSeparator = "#";
// The polls' times are sums of frame times and land a hair past whole seconds: the tenth
// poll, at 10 s, must not count as past the limit.
constexpr float kPollTolerance = 1e-3f;

// The game server did not answer or refused a request: display text 49, followed by the
// server's address. Until the texts have loaded (the probe or the texts request itself
// failed) the same words come from here.
constexpr size_t kServerFailedText = 49;
constexpr const char* kServerFailedFallback = "游戏服务器没有回应。请检查网络和服务器地址后点击重试。服务器地址：";

// Text `number` of the server's display texts, or `fallback` when it has none.
std::string displayText(size_t number, const std::string& fallback) {
    if (GlobalData::zh_cn.size() <= number || GlobalData::zh_cn[number].size() < 2) return fallback;
    return GlobalData::zh_cn[number][1];
}

std::string columnOf(const std::vector<std::string>& row, size_t column) {
    return row.size() > column ? row[column] : std::string();
}

}  // namespace

RefPtr<engine::Scene> MainMenuScene::scene() {
    RefPtr<MainMenuScene> layer = create();
    if (!layer) return nullptr;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

RefPtr<MainMenuScene> MainMenuScene::create() {
    RefPtr<MainMenuScene> layer = engine::makeRef<MainMenuScene>();
    return layer->init() ? layer : nullptr;
}

bool MainMenuScene::init() {
    if (!BaseLayer::init()) return false;
    dialog = nullptr;
    avatarView = nullptr;
    connected = false;
    drawerOpen = true;
    backMenu->setVisible(false);
    maskSprite->setVisible(false);

    addStartMenu();
    pulseSprite = spriteOrPlaceholder("bg_main_4.png");
    pulseSprite->setScale(kPulseScale);
    pulseSprite->setPosition(SCREEN_WIDTH / 2 - 20, 370);
    addChild(pulseSprite, kPulseZ);
    addHelpMenu();
    addDrawer();

    hostText = MyUtils::shareMyUtils()->j_getStringRes();
    setKeypadEnabled(true);
    GameApp::playBgMusic();

    if (playerId().empty()) {
        refreshStep = kProbeStep;
        sendReqs();
    } else {
        // A registered player: the step's display at once, without judging the last answer
        // (which may belong to another screen's request, a saved grade say).
        handleStep();
    }
    return true;
}

// --- construction -----------------------------------------------------------------------

void MainMenuScene::addStartMenu() {
    startMenu = engine::Menu::create();
    startMenu->setPosition(0, 0);
    RefPtr<engine::MenuItemSprite> start =
        MyMenuItemSprite::create("bg_main_2.png", kButtonRatio, this, &MainMenuScene::mainMenuCallback);
    if (start) {
        start->setPosition(SCREEN_WIDTH / 2 - 10, SCREEN_HEIGHT / 2 - 40);
        startMenu->addChild(start, 0, kStartButtonTag);
    }
    addChild(startMenu, kStartMenuZ);
}

void MainMenuScene::addHelpMenu() {
    helpMenu = engine::Menu::create();
    helpMenu->setPosition(0, 0);
    RefPtr<engine::MenuItemSprite> help =
        MyMenuItemSprite::create("btn_help.png", kButtonRatio, this, &MainMenuScene::mainMenuCallback);
    if (help) {
        const engine::Size size = help->getContentSize() * help->getScale();
        help->setPosition(size.width / 2 + 10, SCREEN_HEIGHT - size.height / 2 - 10);
        helpMenu->addChild(help, 0, kHelpButtonTag);
        // Until the tutorial has been seen the button blinks grey; the tint goes on its picture.
        if (engine::UserDefault::instance().getStringForKey(kCheckedKey, "no") == "no" && help->getNormalImage()) {
            help->getNormalImage()->runAction(engine::RepeatForever::create(engine::Sequence::create({
                engine::TintTo::create(kBlinkSeconds, 128, 128, 128),
                engine::TintTo::create(kBlinkSeconds, 255, 255, 255),
            })));
        }
    }
    addChild(helpMenu, kStartMenuZ);
}

void MainMenuScene::addDrawer() {
    drawerMenu = engine::Menu::create();
    drawerMenu->setTag(kDrawerMenuTag);
    drawerMenu->setPosition(kDrawerOpenX * SCREEN_RATIO, 0);
    const auto callback = [this](engine::Ref* sender) { mainMenuCallback(sender); };
    RefPtr<engine::MenuItemSprite> arrow = engine::MenuItemSprite::create(
        spriteOrPlaceholder("bg_main_menu_arrow.png"), spriteOrPlaceholder("bg_main_menu_arrow.png"), callback);
    if (arrow) {
        arrow->setPosition(767 * SCREEN_RATIO, SCREEN_HEIGHT / 2 + 31);
        drawerMenu->addChild(arrow, 0, kArrowTag);
        addUserPanel(*arrow);
    }
    RefPtr<engine::MenuItemSprite> friends = MyMenuItemSprite::create("btn_main_friend.png", 1.f, callback);
    float friendsHeight = 0;
    if (friends) {
        friendsHeight = friends->getContentSize().height;
        friends->setPosition(870 * SCREEN_RATIO, 240);
        drawerMenu->addChild(friends, 0, kFriendsButtonTag);
    }
    RefPtr<engine::MenuItemSprite> rank = MyMenuItemSprite::create("btn_main_rank.png", 1.f, callback);
    const float rankY = 240 - 2 * (friendsHeight - 15);
    if (rank) {
        rank->setPosition(870 * SCREEN_RATIO, rankY);
        drawerMenu->addChild(rank, 0, kRankButtonTag);
    }
    addSettingsButtons(rankY, rank ? rank->getContentSize().height : 0);
    addChild(drawerMenu, kDrawerZ);
    drawerMenu->runAction(engine::Sequence::create({
        engine::DelayTime::create(kDrawerCloseDelay),
        engine::MoveTo::create(kDrawerSlideSeconds, Vec2(0, 0)),
        engine::CallFunc::create([this] { drawerOpen = false; }),
    }));
}

void MainMenuScene::addSettingsButtons(float rankY, float rankHeight) {
    const auto callback = [this](engine::Ref* sender) { mainMenuCallback(sender); };
    const std::pair<const char*, int> buttons[] = {{"btn_main_calibrate.png", kCalibrationButtonTag},
                                                   {"btn_main_settings.png", kSettingsButtonTag}};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        RefPtr<engine::MenuItemSprite> button = MyMenuItemSprite::create(buttons[i].first, 1.f, callback);
        if (!button) continue;
        const engine::Size size = button->getContentSize();
        const float side = i == 0 ? -1.f : 1.f;
        button->setPosition(870 * SCREEN_RATIO + side * (size.width / 2 + kSettingsButtonGap / 2),
                            rankY - rankHeight / 2 - kSettingsButtonGap - size.height / 2);
        drawerMenu->addChild(button, 0, buttons[i].second);
    }
}

void MainMenuScene::addUserPanel(engine::MenuItem& arrow) {
    userPanel = spriteOrPlaceholder("bg_main_menu.png");
    userPanel->setPosition(96, 36);
    arrow.addChild(userPanel, kUserPanelZ);

    headFrame = spriteOrPlaceholder(MyLazyImageView::kPlaceholder);
    headFrame->setPosition(185 * SCREEN_RATIO, 430);
    userPanel->addChild(headFrame);

    nameAnchor = engine::Label::create("", kFont, kFontSize);
    nameAnchor->setAnchorPoint({0, 0.5f});
    nameAnchor->setPosition(160 * SCREEN_RATIO, 370);
    userPanel->addChild(nameAnchor);

    scoreCaption = engine::Label::create(displayText(kScoreCaptionText, kScoreFallback), kFont, kFontSize);
    scoreCaption->setPosition(-10 * SCREEN_RATIO, -20);
    nameAnchor->addChild(scoreCaption);

    scoreValue = engine::Label::create("", kFont, kFontSize);
    scoreCaption->addChild(scoreValue);
}

// --- the start-up chain and the other requests ----------------------------------------------

std::string MainMenuScene::playerId() { return UserInfo::gameId(); }

bool MainMenuScene::isPlayerRegistered() {
    return refreshStep == kUserInfoStep && !UserInfo::userInfo.empty() &&
           UserInfo::userInfo[0].size() > kIdOnlyFields && !playerId().empty();
}

void MainMenuScene::sendReqs() {
    switch (refreshStep) {
        case kProbeStep:
            schedule(&MainMenuScene::connect, kConnectInterval);
            loading->show();
            setButtonsEnable(false);
            break;
        case kSongsStep:
            setButtonsEnable(false);
            MyHttpUtils::songDatas.clear();
            loading->show();
            RequestCatalog::prepareUserSongs(playerId());
            sendRequest();
            break;
        case kTodayRankStep:
            // Asked on every visit: the boards change with every grade saved, this player's or another's.
            setButtonsEnable(false);
            MyHttpUtils::todayDatas.clear();
            MyHttpUtils::totalDatas.clear();
            loading->show();
            RequestCatalog::prepareTodayRank();
            sendRequest();
            break;
        default:
            break;
    }
}

void MainMenuScene::connect(float dt) {
    connectionWait += dt;
    if (connectionWait > kConnectLimit + kPollTolerance) {
        connectionWait = 0;
        unschedule(&MainMenuScene::connect);
        showDialog(kStartUpFailedKind, hostText);
        loading->hide();
        setButtonsEnable(false);
    }
    const MyUtils& host = *MyUtils::shareMyUtils();
    if (!host.isConnected()) return;
    qexUid = host.j_getSelfUid();
    qexCoin = host.j_getSelfQexCoin();
    nickname = host.j_getSelfNickname();
    avatarUrl = host.j_getAvatarUrl(qexUid);
    connected = true;
    unschedule(&MainMenuScene::connect);
    connectionWait = 0;
    RequestCatalog::prepareProbe();
    sendRequest();
}

void MainMenuScene::querySysdata() {
    RequestCatalog::prepareSysData();
    sendRequest();
}

void MainMenuScene::queryUserId(float) {
    RequestCatalog::prepareUserId(qexUid, nickname, avatarUrl, qexCoin, PlayerKeyStore::stored(qexUid),
                                  MyUtils::shareMyUtils()->j_getHostAssertion());
    sendRequest();
}

void MainMenuScene::queryUserInfo(float) {
    RequestCatalog::prepareUserInfo(playerId());
    // The answer's rows replace the id row.
    UserInfo::userInfo.clear();
    sendRequest();
}

void MainMenuScene::refreshCallback() {
    if (NetDatas::retValue == 0) {
        handleStep();
        return;
    }
    const std::string text = displayText(kServerFailedText, kServerFailedFallback) + engine::Settings::instance().serverBase();
    if (refreshStep <= kUserInfoStep) {
        unschedule(&MainMenuScene::connect);
        connectionWait = 0;
        showDialog(kStartUpFailedKind, text);
    } else {
        showDialog(kRequestFailedKind, text);
    }
    loading->hide();
    setButtonsEnable(false);
}

void MainMenuScene::handleStep() {
    switch (refreshStep) {
        case kProbeStep:
            refreshStep = kSysDataStep;
            querySysdata();
            break;
        case kSysDataStep:
            scoreCaption->setString(displayText(kScoreCaptionText, kScoreFallback));
            refreshStep = kUserIdStep;
            queryUserId(1.f);
            break;
        case kUserIdStep:
            PlayerKeyStore::adopt(qexUid, UserInfo::userInfo);
            refreshStep = kUserInfoStep;
            queryUserInfo(1.f);
            break;
        case kUserInfoStep:
            showUser();
            break;
        case kSongsStep:
            setButtonsEnable(true);
            GameApp::ChangeScene(SceneId::kChooseSong, MyHttpUtils::songDatas);
            refreshStep = kUserInfoStep;
            loading->hide();
            break;
        case kTodayRankStep:
            RequestCatalog::prepareTotalRank();
            sendRequest();
            refreshStep = kTotalRankStep;
            break;
        case kTotalRankStep: {
            setButtonsEnable(true);
            StringTable ranks = MyHttpUtils::todayDatas;
            ranks.push_back({kRankSeparator});
            ranks.insert(ranks.end(), MyHttpUtils::totalDatas.begin(), MyHttpUtils::totalDatas.end());
            GameApp::ChangeScene(SceneId::kRankList, ranks);
            refreshStep = kUserInfoStep;
            loading->hide();
            break;
        }
        default:
            break;
    }
}

void MainMenuScene::showUser() {
    setButtonsEnable(true);
    // The chain has ended: nothing is loading any more.
    loading->hide();
    if (UserInfo::userInfo.empty() || UserInfo::userInfo[0].size() <= kIdOnlyFields) return;
    const std::vector<std::string>& row = UserInfo::userInfo[0];

    if (nicknameLabel) nicknameLabel->removeFromParent(true);
    nicknameLabel = engine::Label::create(columnOf(row, kNicknameColumn), kFont, kFontSize);
    engine::Rect window = nicknameLabel->getTextureRect();
    if (window.size.width > kNicknameWidth) {
        window.size.width = kNicknameWidth;
        nicknameLabel->setTextureRect(window);
    }
    nicknameLabel->setPosition(nameAnchor->getPositionX() + 25, nameAnchor->getPositionY() + 10);
    userPanel->addChild(nicknameLabel, kNicknameZ);

    scoreValue->setString(columnOf(row, UserInfo::kTotalScoreColumn));
    const engine::Size own = scoreValue->getContentSize();
    scoreValue->setPosition(scoreCaption->getContentSize().width + own.width / 2 + 10, own.height / 2);

    if (!avatarView) {
        avatarView = MyLazyImageView::create(columnOf(row, kAvatarColumn));
        if (avatarView) {
            avatarView->setPosition(headFrame->getPosition());
            userPanel->addChild(avatarView, kAvatarZ);
            headFrame->removeFromParent(true);
        }
    }
    pulseSprite->stopAllActions();
    pulseSprite->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::ScaleTo::create(kPulseSeconds, kPulseLargeScale),
        engine::ScaleTo::create(kPulseSeconds, kPulseScale),
    })));
}

void MainMenuScene::showDialog(int kind, const std::string& text) {
    const char* second = kind == kStartUpFailedKind ? "btn_quit.png" : "btn_cancle.png";
    if (dialog && dialog->getParent()) dialog->removeFromParent(true);
    dialog = MyDialog::create("bg_dialog.png", "btn_retry.png", second, text, kind);
    if (dialog) addChild(dialog, kDialogZ);
}

// --- buttons, dialogs and keys ------------------------------------------------------------

void MainMenuScene::setButtonsEnable(bool enabled) {
    startMenu->setEnabled(enabled);
    drawerMenu->setEnabled(enabled);
    helpMenu->setEnabled(enabled);
}

void MainMenuScene::moveDrawer(bool open) {
    drawerMenu->stopAllActions();
    const Vec2 target = open ? Vec2(kDrawerOpenX * SCREEN_RATIO, 0) : Vec2(0, 0);
    drawerMenu->runAction(engine::MoveTo::create(kDrawerSlideSeconds, target));
    drawerOpen = open;
}

void MainMenuScene::mainMenuCallback(engine::Ref* sender) {
    if (loading->isVisible()) return;
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    GameApp::playButtonEffect();
    switch (item->getTag()) {
        case kStartButtonTag:
            refreshStep = kSongsStep;
            sendReqs();
            break;
        case kFriendsButtonTag:
            GameApp::ChangeScene(SceneId::kFriendMain);
            break;
        case kRankButtonTag:
            refreshStep = kTodayRankStep;
            sendReqs();
            break;
        case kHelpButtonTag:
            Help::parent = Help::kFromMainMenu;
            GameApp::ChangeScene(SceneId::kHelp);
            break;
        case kCalibrationButtonTag:
            CalibrationScene::parent = CalibrationScene::kFromMainMenu;
            GameApp::ChangeScene(SceneId::kCalibration);
            break;
        case kSettingsButtonTag:
            GameApp::ChangeScene(SceneId::kSettings);
            break;
        case kArrowTag:
            moveDrawer(!drawerOpen);
            break;
        default:
            break;
    }
}

void MainMenuScene::tabCallback(int button, int kind) {
    setButtonsEnable(true);
    dialog = nullptr;  // the dialog removes itself
    if (kind == kStartUpFailedKind) {
        if (button == MyDialog::kFirstButtonTag) {
            refreshStep = kProbeStep;
            sendReqs();
        } else if (button == MyDialog::kSecondButtonTag) {
            keyBackClicked();
        }
    } else if (kind == kRequestFailedKind && button == MyDialog::kFirstButtonTag) {
        sendReqs();
    }
}

void MainMenuScene::keyBackClicked() {
    engine::HttpClient::instance().shutdown();
    engine::log("MainMenuScene: the player quits");
    engine::Director::getInstance()->end();
}

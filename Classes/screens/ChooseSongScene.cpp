#include "screens/ChooseSongScene.h"

#include <algorithm>

#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Menu.h"
#include "engine/platform/UserDefault.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "net/DownloadBean.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/SongDownloader.h"
#include "net/SongRow.h"
#include "net/UserInfo.h"
#include "screens/Help.h"
#include "ui/LabelFit.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Pictures.h"

namespace {

constexpr float kPictureScale = 0.83f;
constexpr float kPanelX = 250.f;
constexpr float kPanelScale = 0.6f;
constexpr float kTitleY = 370.f;
// The widest the panel's centred lines may be: its picture at 0.6 is 384 points wide.
constexpr float kPanelTextWidth = 330.f;
constexpr float kRowGap = 10.f;
constexpr float kValueRowX = 90.f;
constexpr float kHelpMargin = 10.f;
constexpr float kMedalScale = 0.65f;
constexpr float kMedalSpacing = 70.f;
constexpr float kMedalY = -25.f;
constexpr float kBlinkSeconds = 1.f;
constexpr const char* kFont = "黑体";
constexpr float kFontSize = 20.f;
constexpr engine::Color3B kBlack{0, 0, 0};
constexpr const char* kNoRecord = "-1";
constexpr const char* kShownForNoRecord = "0";
constexpr const char* kMedalLimit = "3";
constexpr const char* kNoSongToast = "no song";
constexpr const char* kHelpSetting = "has_check_help";

// Texts.
constexpr int kDownloadText = 6;
constexpr int kFinishText = 7;
constexpr int kRetryText = 14;
constexpr int kStopText = 15;
constexpr int kNoSpaceText = 48;

constexpr const char* kValueCaptions[] = {"label_cs_max_score.png", "label_cs_max_combo.png",
                                          "label_cs_min_turnover.png"};
constexpr const char* kMedalPictures[] = {"medal_scores.png", "medal_combos.png", "medal_hits.png"};

const std::string& field(const std::vector<std::string>& row, std::size_t index) {
    static const std::string empty;
    return index < row.size() ? row[index] : empty;
}

engine::RefPtr<engine::LabelAtlas> numberLabel(const char* picture, int width, int height) {
    return engine::LabelAtlas::create("", picture, width, height, '0');
}

}  // namespace

engine::RefPtr<engine::Scene> ChooseSongScene::scene(const StringTable& rows) {
    engine::RefPtr<ChooseSongScene> layer = create(rows);
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<ChooseSongScene> ChooseSongScene::create(const StringTable& rows) {
    engine::RefPtr<ChooseSongScene> layer = engine::makeRef<ChooseSongScene>();
    layer->rows = rows;
    layer->songTable = MyHttpUtils::songDatas;
    return layer->init() ? layer : nullptr;
}

bool ChooseSongScene::init() {
    if (!BaseLayer::init()) return false;
    pendingAction = kNoAction;
    stage = kMusicStage;
    buildHelpButton();
    buildPanel();
    GameApp::playBgMusic();
    refreshCallback();
    setKeypadEnabled(true);
    return true;
}

void ChooseSongScene::buildHelpButton() {
    helpButton = MyMenuItemSprite::create("btn_help.png", kPictureScale, this, &ChooseSongScene::mainMenuCallback);
    helpMenu = engine::Menu::create();
    helpMenu->setPosition(0.f, 0.f);
    addChild(helpMenu, kHelpZ);
    if (!helpButton) return;
    const engine::Size size = helpButton->getContentSize() * kPictureScale;
    helpButton->setPosition(size.width / 2 + kHelpMargin, SCREEN_HEIGHT - size.height / 2 - kHelpMargin);
    helpMenu->addChild(helpButton, 0, kHelpButtonTag);
    // Until help was seen the button blinks grey; the tint goes on its picture, a menu item's own
    // colour does not reach its children.
    if (engine::UserDefault::instance().getStringForKey(kHelpSetting, "no") == "no" && helpButton->getNormalImage()) {
        helpButton->getNormalImage()->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::TintTo::create(kBlinkSeconds, 128, 128, 128), engine::TintTo::create(kBlinkSeconds, 255, 255, 255)})));
    }
}

void ChooseSongScene::buildPanel() {
    engine::RefPtr<engine::Sprite> panel = spriteOrPlaceholder("bg_info.png");
    panel->setScale(kPanelScale);
    panel->setPosition(kPanelX, SCREEN_HEIGHT / 2);
    addChild(panel, kPanelZ);
    titleLabel = engine::Label::create("", kFont, kFontSize);
    secondLine = engine::Label::create("", kFont, kFontSize);
    for (const auto& label : {titleLabel, secondLine}) {
        if (!label) return;
        label->setColor(kBlack);
        label->setVisible(false);
        addChild(label, kPanelZ);
    }
    titleLabel->setPosition(kPanelX, kTitleY);
    float y = kTitleY - secondLine->getContentSize().height - kRowGap;
    secondLine->setPosition(kPanelX, y);
    for (int slot = 0; slot < 3; ++slot) y = addValueRow(kValueCaptions[slot], y, slot);
    medalCaption = spriteOrPlaceholder("label_cs_medal.png");
    medalCaption->setAnchorPoint({0.f, 0.5f});
    medalCaption->setScale(kPictureScale);
    medalCaption->setPosition(kValueRowX, y - medalCaption->getContentSize().height * kPictureScale - kRowGap);
    medalCaption->setVisible(false);
    addChild(medalCaption, kPanelZ);
    for (const char* picture : kMedalPictures) {
        engine::RefPtr<engine::LabelAtlas> medal = numberLabel(picture, 95, 111);
        if (medal) {
            medal->setScale(kMedalScale);
            medalCaption->addChild(medal, kPanelZ);
        }
        medals.push_back(medal);
    }
}

float ChooseSongScene::addValueRow(const char* caption, float aboveY, int slot) {
    engine::RefPtr<engine::Sprite> sprite = spriteOrPlaceholder(caption);
    sprite->setAnchorPoint({0.f, 0.5f});
    sprite->setScale(kPictureScale);
    const float y = aboveY - sprite->getContentSize().height * kPictureScale - kRowGap;
    sprite->setPosition(kValueRowX, y);
    addChild(sprite, kPanelZ);
    engine::RefPtr<engine::LabelAtlas> value = numberLabel("result_numbers.png", 38, 35);
    if (value) {
        value->setPosition(sprite->getContentSize().width, 0.f);
        sprite->addChild(value, kPanelZ);
    }
    values.push_back(value);
    return y;
}

void ChooseSongScene::refreshCallback() {
    if (askingSongList) {
        askingSongList = false;
        if (loading) loading->hide();
        if (NetDatas::retValue.load() == 0) songTable = MyHttpUtils::songDatas;
    }
    if (NetDatas::retValue.load() != 0) {
        // The failure is reported here; a later download must not read it as its own.
        NetDatas::retValue = 0;
        showDialog("btn_retry.png", kRetryText, kRetryKind);
        if (loading) loading->hide();
        return;
    }
    if (songTable.empty() || songTable.front().empty() || songTable.front().front().empty()) {
        showToast(kNoSongToast, 0.f);
        return;
    }
    panelRow = songTable.size() >= 2 ? songTable[1] : songTable[0];
    updateSongInfoPanel();
    buildCarousel();
    setButtonsEnable(true);
}

void ChooseSongScene::buildCarousel() {
    if (songList) songList->removeFromParent(true);
    songList = SongList::create(songTable);
    if (!songList) return;
    addChild(songList, kCarouselZ);
    songList->mySetPosition({kCarouselX, kCarouselY});
}

void ChooseSongScene::updateSongInfoPanel() {
    if (!titleLabel || !secondLine) return;
    titleLabel->setString(field(panelRow, SongRow::kTitle));
    secondLine->setString(field(panelRow, SongRow::kSecondLine));
    // A long title or second line shrinks to stay inside the panel.
    for (engine::Label* label : {titleLabel.get(), secondLine.get()}) label->setScale(scaleToFit(*label, kPanelTextWidth));
    titleLabel->setVisible(true);
    secondLine->setVisible(true);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) continue;
        // A song never played shows 0, as the friend's song list does, not a bare caption.
        const std::string& text = field(panelRow, SongRow::kFirstValue + i);
        values[i]->setString(text == kNoRecord || text.empty() ? kShownForNoRecord : text);
    }
    int placed = 0;
    const float captionWidth = medalCaption->getContentSize().width;
    for (std::size_t i = 0; i < medals.size(); ++i) {
        if (!medals[i]) continue;
        const std::string& text = field(panelRow, SongRow::kFirstMedal + i);
        const bool shown = text < std::string(kMedalLimit);
        medals[i]->setVisible(shown);
        if (!shown) continue;
        medals[i]->setString(text);
        medals[i]->setPosition(captionWidth + static_cast<float>(placed) * kMedalSpacing, kMedalY);
        ++placed;
    }
    medalCaption->setVisible(placed > 0);
}

void ChooseSongScene::standoutItemCallback(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= songTable.size()) return;
    panelRow = songTable[static_cast<std::size_t>(index)];
    updateSongInfoPanel();
}

void ChooseSongScene::songChooseCallback(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= songTable.size()) return;
    // The sizes of the song chosen before are still being found: that choice stands.
    if (sizeCheck) return;
    chosenRow = songTable[static_cast<std::size_t>(index)];
    if (field(chosenRow, SongRow::kKind) == SongRow::kPackagedKind) {
        play();
        return;
    }
    checkSizesOf(SongRow::kMusicFile);
}

void ChooseSongScene::checkSizesOf(std::size_t fieldIndex) {
    sizeCheckField = fieldIndex;
    sizeCheck = SongDownloader::checkSizes({field(chosenRow, fieldIndex)});
    schedule(&ChooseSongScene::awaitSizes, 0.f);
}

void ChooseSongScene::awaitSizes(float) {
    if (!sizeCheck || !sizeCheck->done.load()) return;
    unschedule(&ChooseSongScene::awaitSizes);
    const std::shared_ptr<const SongDownloader::SizeCheck> check = std::move(sizeCheck);
    sizeCheck = nullptr;
    const int state = fileState(check->local.front(), check->remote.front());
    if (sizeCheckField == SongRow::kMusicFile) {
        if (state == kFileComplete) {
            // The play screen needs the game data file too: a missing or cut one is finished first.
            checkSizesOf(SongRow::kDataFile);
            return;
        }
        if (state == kFileUnknown) return;
        stage = kMusicStage;
        showDialog("btn_ok.png", state == kFileMissing ? kDownloadText : kFinishText,
                   state == kFileMissing ? kDownloadKind : kFinishKind);
        return;
    }
    if (state == kFileComplete) {
        engine::log("%s", SongDownloader::localPath(field(chosenRow, SongRow::kMusicFile)).c_str());
        play();
    } else if (state != kFileUnknown) {
        stage = kDataStage;
        showDialog("btn_ok.png", kFinishText, kFinishKind);
    }
}

void ChooseSongScene::play() {
    GameApp::stopBgMusic();
    GameApp::ChangeScene(SceneId::kGame, StringTable{chosenRow});
}

int ChooseSongScene::fileState(std::int64_t local, double remoteSize) {
    if (local == 0) return kFileMissing;
    const auto remote = static_cast<std::int64_t>(remoteSize);
    if (local < remote) return kFilePartial;
    if (local == remote) return kFileComplete;
    return kFileUnknown;
}

void ChooseSongScene::showDialog(const char* firstButton, int text, int kind) {
    dialog = MyDialog::create("bg_dialog.png", firstButton, "btn_cancle.png", GlobalData::text(text), kind);
    if (dialog) addChild(dialog, kDialogZ);
    setButtonsEnable(false);
}

void ChooseSongScene::tabCallback(int button, int type) {
    dialog = nullptr;
    const bool first = button == MyDialog::kFirstButtonTag;
    switch (type) {
        case kDownloadKind:
        case kFinishKind:
            if (!first) break;
            pendingAction = type == kDownloadKind ? kDownloadMissing : kFinishIncomplete;
            sendReqs();
            return;
        case kRetryKind:
            if (!first) break;
            sendReqs();
            return;
        case kStopKind:
            if (first) {
                setButtonsEnable(true);
                NetDatas::retValue = 0;
                engine::log("14-1");
                return;
            }
            engine::log("14-2");
            if (NetDatas::currState.load() == NetDatas::kDownloadRunning) {
                engine::log("cancle before thread end,set canclefalg");
                NetDatas::cancleFlag = NetDatas::kRestarting;
            } else {
                engine::log("cancel after thread end,retvalue=0 ");
                NetDatas::retValue = 0;
            }
            sendReqs();
            return;
        default: return;
    }
    setButtonsEnable(true);
}

void ChooseSongScene::sendReqs() {
    if (pendingAction == kDownloadMissing) engine::log("send 2");
    if (pendingAction != kDownloadMissing && pendingAction != kFinishIncomplete) {
        askSongList();
        return;
    }
    engine::log("send 3");
    showDownloadIndicator();
    startFile(stage == kDataStage ? SongRow::kDataFile : SongRow::kMusicFile);
}

void ChooseSongScene::askSongList() {
    const StringTable& user = UserInfo::userInfo;
    const std::string uid = user.empty() ? std::string() : field(user.front(), UserInfo::kGameIdColumn);
    RequestCatalog::prepareUserSongs(uid);
    MyHttpUtils::songDatas.clear();
    askingSongList = true;
    if (loading) loading->show();
    sendRequest();
}

void ChooseSongScene::showDownloadIndicator() {
    if (!downloadLoading) {
        downloadLoading = Loading::create("loading_circle.png", "loading_bg.png", true);
        if (!downloadLoading) return;
        downloadLoading->setPosition(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2);
        addChild(downloadLoading, kDialogZ);
    }
    downloadLoading->show();
}

void ChooseSongScene::startFile(std::size_t fieldIndex) {
    // A stopped transfer restarted before its end still has to report that end (retValue).
    if (NetDatas::cancleFlag.load() != NetDatas::kRestarting) NetDatas::retValue = 0;
    DownloadBean::shareBean()->percent = 0;
    NetDatas::currState = NetDatas::kDownloadRunning;
    SongDownloader::startDownload(field(chosenRow, fieldIndex));
}

void ChooseSongScene::downloadCallback() {
    DownloadBean* bean = DownloadBean::shareBean();
    if (NetDatas::retValue.load() != 0) {
        if (bean->cancel.load()) {
            bean->cancel = false;
            if (NetDatas::cancleFlag.load() == NetDatas::kRestarting) {
                engine::log("downloadcallback cancle already pressed,not hide loading");
                NetDatas::retValue = 0;
                NetDatas::cancleFlag = 0;
            } else {
                engine::log("downloadcallback cancle not pressed,hide loading");
                if (downloadLoading) downloadLoading->hide();
                // The player's stop is taken: it is no failure for the next screen to retry.
                NetDatas::retValue = 0;
            }
            return;
        }
        engine::log("downloadcallback natual break, hide loading");
        // Too little free space is its own message: retrying helps only once space is made.
        const bool noSpace = NetDatas::retValue.load() == SongDownloader::kNoSpace;
        showDialog("btn_retry.png", noSpace ? kNoSpaceText : kRetryText, kRetryKind);
        if (downloadLoading) downloadLoading->hide();
        NetDatas::retValue = 0;
        return;
    }
    if (stage == kMusicStage) {
        stage = kDataStage;
        showDownloadIndicator();
        startFile(SongRow::kDataFile);
        return;
    }
    stage = kMusicStage;
    bean->percent = 0;
    buildCarousel();
    // The downloaded song stands where the player chose it, waiting for the tap that plays it.
    const auto chosen = std::find(songTable.begin(), songTable.end(), chosenRow);
    if (songList && chosen != songTable.end()) songList->centreOn(static_cast<int>(chosen - songTable.begin()));
    setButtonsEnable(true);
}

void ChooseSongScene::keyBackClicked() {
    if (!downloadLoading || !downloadLoading->isVisible() || dialog || stage != kMusicStage) return;
    downloadLoading->setVisible(false);
    DownloadBean::shareBean()->cancel = true;
    showDialog("btn_ok.png", kStopText, kStopKind);
}

void ChooseSongScene::mainMenuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    GameApp::playButtonEffect();
    if (item->getTag() == kBackButtonTag) {
        GameApp::ChangeScene(SceneId::kMainMenu);
    } else if (item->getTag() == kHelpButtonTag) {
        Help::parent = Help::kFromChooser;
        GameApp::ChangeScene(SceneId::kHelp);
    }
}

void ChooseSongScene::setButtonsEnable(bool on) {
    if (backMenu) backMenu->setEnabled(on);
    if (helpMenu) helpMenu->setEnabled(on);
    if (songList) songList->setEnabled(on);
}

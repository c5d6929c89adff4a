#include "friends/FriendInfoListScene.h"

#include <algorithm>
#include <cmath>

#include "friends/FriendScreenParts.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "ui/ListType.h"
#include "ui/Loading.h"
#include "ui/MyLazyImageView.h"
#include "ui/MyListView.h"
#include "ui/Pictures.h"
#include "ui/SlicedPanel.h"

namespace {

constexpr const char* kPanelPicture = "bg_info.png";
constexpr size_t kNameField = 2;
constexpr size_t kAvatarField = 3;
constexpr size_t kFirstNumberField = 4;
constexpr size_t kSecondNumberField = 5;
constexpr int kFirstCaptionText = 0;
constexpr int kSecondCaptionText = 1;
constexpr engine::Vec2 kFirstCaptionOffset{0, -10};
constexpr engine::Vec2 kSecondCaptionOffset{0, -30};
constexpr float kTableGap = 0.f;
constexpr float kDividerScale = 0.7f;
constexpr engine::Vec2 kDividerPositions[] = {{420, 290}, {420, 245}};
constexpr float kTableTitleScale = 0.83f;
constexpr engine::Vec2 kOwnSongTitlePosition{260, 270};
// Each further title is a child of the one before, at this offset.
constexpr engine::Vec2 kMaxScoreTitleOffset{270, 20};
constexpr engine::Vec2 kRankTitleOffset{260, 20};
// At those positions the titles' centres stood at x 260, 430 and 592, off the columns they
// name (the rows' cells at 270, 420 and 560). Their anchors move each picture onto its column;
// a title's anchor also moves the titles it holds, which the next one's makes up for.
constexpr float kOwnSongTitleAnchorX = 0.407f;
constexpr float kMaxScoreTitleAnchorX = 0.685f;
constexpr float kRankTitleAnchorX = 0.704f;

}  // namespace

engine::RefPtr<engine::Scene> FriendInfoListScene::scene(const StringTable& rows) {
    engine::RefPtr<FriendInfoListScene> layer = create(rows);
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<FriendInfoListScene> FriendInfoListScene::create(const StringTable& rows) {
    engine::RefPtr<FriendInfoListScene> layer = engine::makeRef<FriendInfoListScene>(rows);
    return layer->init() ? layer : nullptr;
}

FriendInfoListScene::FriendInfoListScene(const StringTable& rows) {
    if (rows.empty()) return;
    friendInfo = rows.front();
    songDatas.assign(rows.begin() + 1, rows.end());
}

const std::string& FriendInfoListScene::field(size_t index) const {
    static const std::string kMissing;
    return index < friendInfo.size() ? friendInfo[index] : kMissing;
}

float FriendInfoListScene::panelTopRows() {
    const float panelTop = kPanelCentre.y + pictureSize(kPanelPicture).height * kPanelScale / 2;
    const float bandBottom = SCREEN_HEIGHT - kClipTop;
    return std::max(kPanelTopRows, std::ceil((panelTop - bandBottom) / kPanelScale));
}

bool FriendInfoListScene::init() {
    if (!BaseLayer::init()) return false;
    clipBackground(kClipTop, kClipBottom);
    SlicedPanel{kPanelPicture, kPanelScale, kPanelCentre, panelTopRows(), kPanelBottomRows, kUpperBandZ, kListZ}
        .addTo(*this);
    addAvatarAndName();
    addDecoration();
    refreshCallback();
    return true;
}

engine::RefPtr<engine::Label> FriendInfoListScene::makeText(const std::string& text) {
    engine::RefPtr<engine::Label> label = engine::Label::create(text, FriendScreenParts::kFont, kFontSize);
    if (!label) return nullptr;
    label->setColor(engine::Color3B::black());
    label->setAnchorPoint({0, 0.5f});
    return label;
}

engine::RefPtr<engine::Label> FriendInfoListScene::addNumber(engine::Label& caption, const std::string& number) {
    engine::RefPtr<engine::Label> value = engine::Label::create(number, FriendScreenParts::kFont, kFontSize);
    if (!value) return nullptr;
    value->setColor(engine::Color3B::black());
    const engine::Size captionSize = caption.getContentSize();
    value->setPosition(captionSize.width + value->getContentSize().width / 2 + kNumberGap, captionSize.height / 2);
    caption.addChild(value);
    return value;
}

void FriendInfoListScene::addAvatarAndName() {
    avatar = MyLazyImageView::create(field(kAvatarField));
    if (avatar) {
        avatar->setPosition(kAvatarPosition);
        addChild(avatar, FriendScreenParts::kDecorationZ);
    }
    name = makeText(field(kNameField));
    if (!name) return;
    name->setPosition(kNamePosition);
    addChild(name, FriendScreenParts::kDecorationZ);
    engine::RefPtr<engine::Label> firstCaption = makeText(GlobalData::text(kFirstCaptionText));
    engine::RefPtr<engine::Label> secondCaption = makeText(GlobalData::text(kSecondCaptionText));
    if (!firstCaption || !secondCaption) return;
    firstCaption->setPosition(kFirstCaptionOffset);
    secondCaption->setPosition(kSecondCaptionOffset);
    name->addChild(firstCaption);
    name->addChild(secondCaption);
    firstNumber = addNumber(*firstCaption, field(kFirstNumberField));
    if (field(kFirstNumberField) != kNoFirstNumber) secondNumber = addNumber(*secondCaption, field(kSecondNumberField));
}

void FriendInfoListScene::addDecoration() {
    for (engine::Vec2 at : kDividerPositions) {
        engine::RefPtr<engine::Sprite> divider = spriteOrPlaceholder("divider.png");
        divider->setScale(kDividerScale);
        divider->setPosition(at);
        addChild(divider, FriendScreenParts::kDecorationZ);
    }
    engine::RefPtr<engine::Sprite> ownSong = spriteOrPlaceholder("title_f_table_own_song.png");
    ownSong->setScale(kTableTitleScale);
    ownSong->setAnchorPoint({kOwnSongTitleAnchorX, 0.5f});
    ownSong->setPosition(kOwnSongTitlePosition);
    addChild(ownSong, FriendScreenParts::kDecorationZ);
    engine::RefPtr<engine::Sprite> maxScore = spriteOrPlaceholder("title_f_table_max_score.png");
    maxScore->setAnchorPoint({kMaxScoreTitleAnchorX, 0.5f});
    maxScore->setPosition(kMaxScoreTitleOffset);
    ownSong->addChild(maxScore);
    engine::RefPtr<engine::Sprite> rank = spriteOrPlaceholder("title_f_table_rank.png");
    rank->setAnchorPoint({kRankTitleAnchorX, 0.5f});
    rank->setPosition(kRankTitleOffset);
    maxScore->addChild(rank);
}

void FriendInfoListScene::refreshCallback() {
    if (table || songDatas.empty() || songDatas.front().empty() || songDatas.front()[0].empty()) return;
    table = MyListView::create(TABLE_FRIEND_SONGS, kTableGap, songDatas, clipHeight, kTableBottomMargin);
    if (!table) return;
    table->setInitPos(kTableHome);
    addChild(table, kListZ);
}

void FriendInfoListScene::mainMenuCallback(engine::Ref* sender) {
    if (loading && loading->isVisible()) return;
    GameApp::playButtonEffect();
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (item && item->getTag() == kBackButtonTag) GameApp::ChangeScene(SceneId::kFriendList, StringTable{});
}

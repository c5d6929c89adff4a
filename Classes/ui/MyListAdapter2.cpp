#include "ui/MyListAdapter2.h"

#include <utility>

#include "engine/nodes/Label.h"
#include "ui/ListType.h"
#include "ui/MyPMDLabel.h"
#include "ui/Pictures.h"

namespace {
constexpr const char* kFont = "黑体";
constexpr const char* kDividerPicture = "divider.png";
constexpr const char* kHighlightPicture = "mengban.png";
constexpr const char* kShownForNoResult = "0";
}  // namespace

engine::RefPtr<MyListAdapter2> MyListAdapter2::create(int rowIndex, int kind, std::vector<std::string> row) {
    engine::RefPtr<MyListAdapter2> adapter = engine::makeRef<MyListAdapter2>(rowIndex, kind, std::move(row));
    return adapter->init() ? adapter : nullptr;
}

bool MyListAdapter2::init() {
    if (!Sprite::init()) return false;
    size = {kWidth, kHeight};
    centerX = kCenterX;
    if (kind == TABLE_FRIEND_SONGS) buildSongResultRow();
    if (kind == TABLE_RANK) buildRankRow();
    engine::RefPtr<engine::Sprite> divider = spriteOrPlaceholder(kDividerPicture);
    divider->setScale(kDividerScale);
    divider->setPosition(kDividerX, kDividerY);
    addChild(divider, kDividerZ);
    return true;
}

void MyListAdapter2::buildSongResultRow() {
    engine::RefPtr<MyPMDLabel> title = MyPMDLabel::create(field(0), kFont, kFontSize, kTitleVisibleWidth);
    if (title) {
        title->setColor(kTextColor);
        addChild(title);
        title->mySetPosition({kFirstColumnX, 0});
    }
    const bool played = field(1) != kNoResult;
    addCell(played ? field(1) : kShownForNoResult, kSecondColumnX);
    if (played) addCell(field(2), kThirdColumnX);
}

void MyListAdapter2::buildRankRow() {
    if (field(4) == kOwnRowFlag) {
        engine::RefPtr<engine::Sprite> highlight =
            spriteOrPlaceholder(kHighlightPicture, {0, 0, kHighlightWidth, kHighlightHeight});
        highlight->setPosition(kSecondColumnX, 0);
        addChild(highlight);
    }
    addCell(field(3), kFirstColumnX);
    addCell(field(1), kSecondColumnX);
    addCell(field(2), kThirdColumnX);
}

void MyListAdapter2::addCell(const std::string& text, float x) {
    if (text.empty()) return;
    engine::RefPtr<engine::Label> label = engine::Label::create(text, kFont, kFontSize);
    if (!label) return;
    label->setColor(kTextColor);
    label->setPosition(x, 0);
    addChild(label);
}

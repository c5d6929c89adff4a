#include "ui/MyListAdapter.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/nodes/Menu.h"
#include "ground/GlobalData.h"
#include "ui/ListType.h"
#include "ui/MyLazyImageView.h"
#include "ui/MyListView.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Pictures.h"

namespace {
constexpr const char* kFont = "黑体";
constexpr const char* kBackgroundPicture = "bg_list_item.png";
constexpr int kFirstCaptionText = 0;
constexpr int kSecondCaptionText = 1;
}  // namespace

engine::RefPtr<MyListAdapter> MyListAdapter::create(int rowIndex, int kind, std::vector<std::string> row) {
    engine::RefPtr<MyListAdapter> adapter = engine::makeRef<MyListAdapter>(rowIndex, kind, std::move(row));
    return adapter->init() ? adapter : nullptr;
}

const char* MyListAdapter::buttonPicture(int kind) {
    switch (kind) {
        case LIST_FRIENDS: return "check_detail.png";
        case LIST_RECOMMEND: return "btn_send_request.png";
        case LIST_INVITE: return "btn_send_invite.png";
        default: return nullptr;
    }
}

bool MyListAdapter::init() {
    if (!Sprite::init()) return false;
    engine::RefPtr<engine::Sprite> background = spriteOrPlaceholder(kBackgroundPicture);
    background->setScale(kScale);
    background->setAnchorPoint({0, 0.5f});
    background->setPosition(kBackgroundX, 0);
    addChild(background);
    const engine::Size backgroundSize = background->getContentSize();
    size = {backgroundSize.width * kScale, backgroundSize.height * kScale};
    centerX = size.width / 2;

    const engine::Size avatar = addAvatar();
    const float textX = avatar.width + kTextGap;
    addText(field(2), textX, avatar.height / 2 - kLineInset);
    if (kind == LIST_FRIENDS || kind == LIST_RECOMMEND) {
        const float lowerY = -avatar.height / 2 + kLineInset;
        engine::RefPtr<engine::Label> first = addText(GlobalData::text(kFirstCaptionText), textX, 0);
        const float firstWidth = first ? first->getContentSize().width : 0.f;
        addText(field(4), textX + firstWidth + kNumberGap, 0);
        engine::RefPtr<engine::Label> second = addText(GlobalData::text(kSecondCaptionText), textX, lowerY);
        const float secondWidth = second ? second->getContentSize().width : 0.f;
        if (field(4) != kNoFirstNumber) addText(field(5), textX + secondWidth + kNumberGap, lowerY);
    }
    addButton();
    return true;
}

engine::Size MyListAdapter::addAvatar() {
    engine::RefPtr<MyLazyImageView> avatar = MyLazyImageView::create(field(3), rowIndex);
    if (!avatar) return pictureSize(MyLazyImageView::kPlaceholder);
    avatar->setPosition(kAvatarX, 0);
    addChild(avatar);
    return avatar->getPlaceholderSize();
}

engine::RefPtr<engine::Label> MyListAdapter::addText(const std::string& text, float x, float y) {
    engine::RefPtr<engine::Label> label = engine::Label::create(text, kFont, kFontSize);
    if (!label) return nullptr;
    label->setColor(engine::Color3B::black());
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(x, y);
    addChild(label);
    return label;
}

void MyListAdapter::addButton() {
    const char* picture = buttonPicture(kind);
    if (!picture) return;
    engine::RefPtr<engine::MenuItemSprite> button =
        MyMenuItemSprite::create(picture, kScale, this, &MyListAdapter::checkDetailCallback);
    if (!button) return;
    button->setPosition(kButtonX, 0);
    engine::RefPtr<engine::Menu> menu = engine::Menu::create({button});
    menu->setPosition(0, 0);
    addChild(menu);
}

void MyListAdapter::checkDetailCallback(engine::Ref*) {
    auto* list = dynamic_cast<MyListView*>(getParent());
    if (!list) {
        engine::log("MyListAdapter: row %d is not in a list view", rowIndex);
        return;
    }
    list->itemCallback(rowIndex, kind);
}

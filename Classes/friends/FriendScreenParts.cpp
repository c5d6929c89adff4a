#include "friends/FriendScreenParts.h"

#include "ground/ScreenMetrics.h"
#include "ui/BaseLayer.h"
#include "ui/MyListView.h"
#include "ui/Pictures.h"

namespace FriendScreenParts {

namespace {
constexpr float kBandScale = 0.9f;
constexpr float kTitleScale = 0.75f;
constexpr float kBandDrop = 5.f;
constexpr float kNoticeFontSize = 24.f;
constexpr size_t kHostIdField = 1;
constexpr engine::Color3B kNoticeColor{255, 232, 191};
}  // namespace

float addTitle(BaseLayer& screen, const std::string& band, const std::string& title, float titleDrop) {
    engine::RefPtr<engine::Sprite> bandSprite = spriteOrPlaceholder(band);
    bandSprite->setScale(kBandScale);
    const float bandHeight = bandSprite->getContentSize().height * kBandScale;
    bandSprite->setPosition(SCREEN_WIDTH / 2, SCREEN_HEIGHT - bandHeight / 2 - kBandDrop);
    screen.addChild(bandSprite, kDecorationZ);

    engine::RefPtr<engine::Sprite> titleSprite = spriteOrPlaceholder(title);
    titleSprite->setScale(kTitleScale);
    titleSprite->setPosition(SCREEN_WIDTH / 2,
                             SCREEN_HEIGHT - titleSprite->getContentSize().height * kTitleScale / 2 - titleDrop);
    screen.addChild(titleSprite, kDecorationZ);
    return bandHeight;
}

engine::RefPtr<engine::Label> addNotice(BaseLayer& screen, const std::string& text, engine::Vec2 position) {
    engine::RefPtr<engine::Label> label = engine::Label::create(text, kFont, kNoticeFontSize);
    if (!label) return nullptr;
    label->setColor(kNoticeColor);
    label->setPosition(position);
    screen.addChild(label, kDecorationZ);
    return label;
}

void replaceList(BaseLayer& screen, engine::RefPtr<MyListView>& slot, const engine::RefPtr<MyListView>& fresh) {
    if (!fresh) return;
    fresh->setInitPos(kListHome);
    if (slot) {
        fresh->setPosition(slot->getPosition());
        slot->removeFromParent();
    }
    slot = fresh;
    screen.addChild(slot, BaseLayer::kListZ);
}

void keepLongerTable(StringTable& kept, const StringTable& given) {
    StringTable named;
    for (const std::vector<std::string>& row : given)
        if (row.size() > kHostIdField && !row[kHostIdField].empty()) named.push_back(row);
    if (named.size() > kept.size()) kept = std::move(named);
}

}  // namespace FriendScreenParts

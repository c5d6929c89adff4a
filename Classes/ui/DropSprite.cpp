#include "ui/DropSprite.h"

#include "engine/actions/MoveActions.h"
#include "engine/base/Log.h"
#include "engine/core/Touch.h"
#include "engine/graphics/TextureCache.h"

engine::RefPtr<DropSprite> DropSprite::create(const std::string& picture, Callback callback) {
    engine::RefPtr<engine::Texture> texture = engine::TextureCache::instance().addImage(picture);
    engine::RefPtr<DropSprite> button = engine::makeRef<DropSprite>();
    if (!texture || !button->initWithTexture(texture, {{0, 0}, texture->getContentSize()})) {
        engine::log("DropSprite: no button for missing picture \"%s\"", picture.c_str());
        return nullptr;
    }
    button->callback = std::move(callback);
    return button;
}

engine::Rect DropSprite::rect() const {
    const engine::Size size = getContentSize();
    return {-size.width / 2, -size.height / 2, size.width, size.height};
}

bool DropSprite::containsPoint(const engine::Touch* touch) const {
    return rect().containsPoint(convertTouchToNodeSpaceAR(touch));
}

void DropSprite::clickCallback() {
    if (callback) callback(this);
}

bool DropSprite::onTouchBegan(engine::Touch* touch) {
    if (!isVisibleUpTheTree() || !containsPoint(touch)) return false;
    if (restY == kRestUnset) restY = getPositionY();
    stopAllActions();
    const float x = getPositionX();
    setPosition(x, restY);
    runAction(engine::MoveTo::create(kSinkSeconds, {x, restY - kSink}));
    return true;
}

void DropSprite::onTouchEnded(engine::Touch* touch) {
    liftBack();
    if (containsPoint(touch)) clickCallback();
}

void DropSprite::onTouchCancelled(engine::Touch*) { liftBack(); }

void DropSprite::liftBack() {
    stopAllActions();
    const float x = getPositionX();
    setPosition(x, restY - kSink);
    runAction(engine::MoveTo::create(kLiftSeconds, {x, restY}));
}

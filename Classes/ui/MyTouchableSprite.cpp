#include "ui/MyTouchableSprite.h"

#include "engine/director/Director.h"
#include "engine/core/TouchDispatcher.h"

void MyTouchableSprite::onEnter() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    Sprite::onEnter();
}

void MyTouchableSprite::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    Sprite::onExit();
}

bool MyTouchableSprite::isVisibleUpTheTree() const {
    for (const engine::Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

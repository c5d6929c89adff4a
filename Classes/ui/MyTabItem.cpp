#include "ui/MyTabItem.h"

#include <utility>

#include "ui/Pictures.h"

engine::RefPtr<MyTabItem> MyTabItem::create(const std::string& picture, int number) {
    engine::RefPtr<MyTabItem> item = engine::makeRef<MyTabItem>(picture, number);
    return item->init() ? item : nullptr;
}

MyTabItem::MyTabItem(std::string tabPicture, int tabNumber) : picture(std::move(tabPicture)), number(tabNumber) {}

bool MyTabItem::init() {
    if (!Sprite::init()) return false;
    inner = spriteOrPlaceholder(picture);
    const engine::Size size = inner->getContentSize();
    setContentSize(size);
    inner->setPosition(size.width / 2, size.height / 2);
    addChild(inner);
    return true;
}

engine::Rect MyTabItem::rect() const {
    const engine::Size size = getContentSize();
    return {-size.width / 2, -size.height / 2, size.width, size.height};
}

bool MyTabItem::containsTouchLocation(const engine::Touch* touch) const {
    return rect().containsPoint(convertTouchToNodeSpaceAR(touch));
}

void MyTabItem::setTabColor(engine::Color3B color) { inner->setColor(color); }

#include "ui/MyTab.h"

#include <utility>

#include "ui/WidgetOwner.h"
#include "engine/base/Log.h"

engine::RefPtr<MyTab> MyTab::create(const std::string& firstPicture, const std::string& secondPicture, float offset,
                                    bool reselect) {
    engine::RefPtr<MyTab> tab = engine::makeRef<MyTab>(firstPicture, secondPicture, offset, reselect);
    return tab->init() ? tab : nullptr;
}

MyTab::MyTab(std::string first, std::string second, float itemOffset, bool allowReselect)
    : firstPicture(std::move(first)), secondPicture(std::move(second)), offset(itemOffset), reselect(allowReselect) {}

bool MyTab::init() {
    if (!Sprite::init()) return false;
    firstItem = MyTabItem::create(firstPicture, 1);
    secondItem = MyTabItem::create(secondPicture, 2);
    if (!firstItem || !secondItem) return false;
    firstItem->setTabColor(kSelectedColor);
    secondItem->setTabColor(kOtherColor);
    firstItem->setPosition(0, offset);
    secondItem->setPosition(0, -offset);
    addChild(firstItem, firstDeep);
    addChild(secondItem, secondDeep);
    return true;
}

void MyTab::changeDeep(int firstDepth, int secondDepth) {
    firstDeep = firstDepth;
    secondDeep = secondDepth;
    reorderChild(firstItem.get(), firstDeep);
    reorderChild(secondItem.get(), secondDeep);
}

MyTabItem* MyTab::item(int number) const { return number == 1 ? firstItem.get() : secondItem.get(); }

void MyTab::showAsFront(int number) {
    if (number == 1)
        changeDeep(kFrontDepth, kBackDepth);
    else
        changeDeep(kBackDepth, kFrontDepth);
    item(number)->setTabColor(kSelectedColor);
    item(number == 1 ? 2 : 1)->setTabColor(kOtherColor);
}

bool MyTab::onTouchBegan(engine::Touch* touch) {
    if (!enabled || !isVisibleUpTheTree()) return false;
    if (firstItem->containsTouchLocation(touch))
        pressed = 1;
    else if (secondItem->containsTouchLocation(touch))
        pressed = 2;
    else
        return false;
    showAsFront(pressed);
    return true;
}

void MyTab::onTouchEnded(engine::Touch* touch) {
    if (pressed == selected && !reselect) return;
    if (!item(pressed)->containsTouchLocation(touch)) {
        showAsFront(selected);
        return;
    }
    selected = pressed;
    tellParent(selected);
}

void MyTab::onTouchCancelled(engine::Touch*) { showAsFront(selected); }

void MyTab::tellParent(int number) {
    auto* screen = dynamic_cast<WidgetOwner*>(getParent());
    if (!screen) {
        engine::log("MyTab: tab %d chosen but the tab is not on a screen", number);
        return;
    }
    screen->tabCallback(number);
}

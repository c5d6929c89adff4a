#include "engine/nodes/Menu.h"

#include "engine/base/Log.h"
#include "engine/core/Stage.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchDispatcher.h"

namespace engine {

RefPtr<Menu> Menu::create() { return createWithArray({}); }

RefPtr<Menu> Menu::create(std::initializer_list<RefPtr<MenuItem>> items) {
    return createWithArray(std::vector<RefPtr<MenuItem>>(items));
}

RefPtr<Menu> Menu::createWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    auto menu = makeRef<Menu>();
    return menu->initWithArray(items) ? menu : nullptr;
}

bool Menu::initWithArray(const std::vector<RefPtr<MenuItem>>& items) {
    if (!Layer::init()) return false;
    const Size win = Stage::instance().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    setTouchEnabled(true);
    for (const RefPtr<MenuItem>& item : items) {
        if (item) addChild(item);
        else log("Menu: null item skipped");
    }
    return true;
}

// --- children ------------------------------------------------------------------------

void Menu::addChild(const RefPtr<Node>& child, int zOrder, int tag) {
    if (child && !dynamic_cast<MenuItem*>(child.get())) {
        log("Menu::addChild: only menu items can be added to a menu; ignored");
        return;
    }
    Layer::addChild(child, zOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == selectedItem_.get()) select(nullptr);
    Layer::removeChild(child, cleanup);
}

// --- layout --------------------------------------------------------------------------

void Menu::alignItemsVertically(float padding) {
    float height = -padding;
    for (const auto& child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float top = height / 2;
    for (const auto& child : getChildren()) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0, top - h / 2);
        top -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (const auto& child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float left = -width / 2;
    for (const auto& child : getChildren()) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(left + w / 2, 0);
        left += w + padding;
    }
}

// --- touches -------------------------------------------------------------------------

void Menu::registerWithTouchDispatcher() {
    Stage::instance().getTouchDispatcher()->addTargetedDelegate(this, TouchDispatcher::kMenuPriority, true);
}

bool Menu::isVisibleUpTheTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {  // last drawn is on top
        auto* item = static_cast<MenuItem*>(it->get());
        if (item->isVisible() && item->isEnabled() && item->containsWorldPoint(touch->getLocation())) return item;
    }
    return nullptr;
}

void Menu::select(MenuItem* item) {
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_.reset(item);
    if (selectedItem_) selectedItem_->selected();
}

bool Menu::onTouchBegan(Touch* touch) {
    if (tracking_ || !enabled_ || !isVisibleUpTheTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    select(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (tracking_) select(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    select(enabled_ ? itemForTouch(touch) : nullptr);
    RefPtr<MenuItem> chosen = selectedItem_;
    select(nullptr);
    if (chosen) chosen->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    tracking_ = false;
    select(nullptr);
}

void Menu::onExit() {
    tracking_ = false;
    select(nullptr);
    Layer::onExit();
}

}  // namespace engine

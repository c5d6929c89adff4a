#pragma once
// A layer of menu items that handles their touches. It registers as a targeted handler at
// TouchDispatcher::kMenuPriority (−128), so it is asked before the game's own handlers, and
// swallows the touches it claims. It claims a touch only when the menu is enabled, it and
// every ancestor are visible, and the touch lands on an enabled, visible item (the topmost
// one where items overlap); it follows one touch at a time. The item under the finger shows
// its selected look; moving to another item selects that one instead, moving off every item
// selects none. On release the release point counts as a last move, and the item then
// selected is activated. A cancelled touch, or the menu leaving the screen, unselects.
// Like every layer the menu fills the window with its (0, 0) corner placed by the position;
// the default position is the window centre, so an item at (0, 0) sits in the middle.

#include <initializer_list>
#include <vector>

#include "engine/nodes/Layer.h"
#include "engine/nodes/MenuItem.h"

namespace engine {

class Menu : public Layer {
public:
    static constexpr float kDefaultPadding = 5.f;

    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items);
    // Null items are skipped with a log line.
    static RefPtr<Menu> createWithArray(const std::vector<RefPtr<MenuItem>>& items);
    bool initWithArray(const std::vector<RefPtr<MenuItem>>& items);

    // Only menu items are accepted; anything else is logged and ignored.
    using Node::addChild;
    void addChild(const RefPtr<Node>& child, int zOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    // The item under the finger of the touch being followed, or null.
    [[nodiscard]] MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    // Stacks the items in a column (first on top) / a row (first on the left), centred on
    // the menu's (0, 0), `padding` points apart; item sizes count with their scale.
    void alignItemsVertically(float padding = kDefaultPadding);
    void alignItemsHorizontally(float padding = kDefaultPadding);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

private:
    // The topmost enabled, visible item under the touch, or null.
    [[nodiscard]] MenuItem* itemForTouch(const Touch* touch) const;
    [[nodiscard]] bool isVisibleUpTheTree() const;
    // Moves the selection to `item` (null: none), unselecting the previous one.
    void select(MenuItem* item);

    RefPtr<MenuItem> selectedItem_;
    bool enabled_ = true;
    bool tracking_ = false;

protected:
    friend struct RefFactory;
    Menu() = default;
};

}  // namespace engine

#pragma once
// Menu items: a node with a callback that a Menu activates when a finger is released on
// it. The callback receives the item as sender (its tag tells buttons apart). An item holds
// its callback; a callback that needs the screen captures it as a raw pointer (the screen
// owns the item through the tree, so capturing a RefPtr would keep both alive forever).
//   MenuItem        plain item: content size set by the caller; anchor (0.5, 0.5).
//   MenuItemSprite  shows a normal, a selected and a disabled image (any nodes, children of
//                   the item laid out from its (0, 0) corner: their anchor becomes (0, 0));
//                   content size = the normal image's.
//   MenuItemImage   a MenuItemSprite made of Sprites of picture files.

#include <functional>
#include <string>

#include "engine/nodes/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static RefPtr<MenuItem> create(Callback callback = {});
    bool initWithCallback(Callback callback);

    // Calls the callback with this item as sender, if the item is enabled.
    virtual void activate();
    // The finger is on the item (selected) or left it (unselected).
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    [[nodiscard]] bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // The item's content rectangle in its parent's (the menu's) space, scale included.
    [[nodiscard]] Rect rect() const { return boundingBox(); }
    // True when the world point lies on the item's content (edges included).
    [[nodiscard]] bool containsWorldPoint(Vec2 world) const;

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;

protected:
    friend struct RefFactory;
    MenuItem() = default;
};

class MenuItemSprite : public MenuItem {
public:
    // Null when `normal` is null. `selected` and `disabled` may be null.
    static RefPtr<MenuItemSprite> create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                         Callback callback);
    static RefPtr<MenuItemSprite> create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                         const RefPtr<Node>& disabled, Callback callback);
    bool initWithImages(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                        const RefPtr<Node>& disabled, Callback callback);

    void setNormalImage(const RefPtr<Node>& image);
    void setSelectedImage(const RefPtr<Node>& image);
    void setDisabledImage(const RefPtr<Node>& image);
    [[nodiscard]] Node* getNormalImage() const { return normalImage_.get(); }
    [[nodiscard]] Node* getSelectedImage() const { return selectedImage_.get(); }
    [[nodiscard]] Node* getDisabledImage() const { return disabledImage_.get(); }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    // Puts `image` in `slot` as a child, replacing (and removing) the old one.
    void replaceImage(RefPtr<Node>& slot, const RefPtr<Node>& image);
    // Shows exactly the one image the item's state calls for.
    void updateImagesVisibility();

    RefPtr<Node> normalImage_;
    RefPtr<Node> selectedImage_;
    RefPtr<Node> disabledImage_;

protected:
    friend struct RefFactory;
    MenuItemSprite() = default;
};

class MenuItemImage : public MenuItemSprite {
public:
    // Null (and a log line) when a named picture is missing or does not decode. An empty
    // selected or disabled name means no such image.
    static RefPtr<MenuItemImage> create(const std::string& normalPicture, const std::string& selectedPicture,
                                        Callback callback);
    static RefPtr<MenuItemImage> create(const std::string& normalPicture, const std::string& selectedPicture,
                                        const std::string& disabledPicture, Callback callback);

protected:
    friend struct RefFactory;
    MenuItemImage() = default;
};

}  // namespace engine

#include "engine/nodes/MenuItem.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

namespace engine {

// --- MenuItem ------------------------------------------------------------------------

RefPtr<MenuItem> MenuItem::create(Callback callback) {
    auto item = makeRef<MenuItem>();
    return item->initWithCallback(std::move(callback)) ? item : nullptr;
}

bool MenuItem::initWithCallback(Callback callback) {
    setAnchorPoint({0.5f, 0.5f});
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keepAlive(this);  // the callback may remove the item or its screen
    Callback callback = callback_;     // and may replace its own callback
    callback(this);
}

bool MenuItem::containsWorldPoint(Vec2 world) const {
    const Size s = getContentSize();
    return Rect{0, 0, s.width, s.height}.containsPoint(convertToNodeSpace(world));
}

// --- MenuItemSprite ------------------------------------------------------------------

RefPtr<MenuItemSprite> MenuItemSprite::create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                              Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

RefPtr<MenuItemSprite> MenuItemSprite::create(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                              const RefPtr<Node>& disabled, Callback callback) {
    auto item = makeRef<MenuItemSprite>();
    return item->initWithImages(normal, selected, disabled, std::move(callback)) ? item : nullptr;
}

bool MenuItemSprite::initWithImages(const RefPtr<Node>& normal, const RefPtr<Node>& selected,
                                    const RefPtr<Node>& disabled, Callback callback) {
    if (!normal) {
        log("MenuItemSprite: no item without a normal image");
        return false;
    }
    if (!initWithCallback(std::move(callback))) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(RefPtr<Node>& slot, const RefPtr<Node>& image) {
    if (slot == image) return;
    if (slot) removeChild(slot.get(), true);
    slot = image;
    if (!image) return;
    image->setAnchorPoint({0, 0});
    addChild(image);
}

void MenuItemSprite::setNormalImage(const RefPtr<Node>& image) {
    if (!image) {
        log("MenuItemSprite::setNormalImage: null image ignored");
        return;
    }
    replaceImage(normalImage_, image);
    setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(const RefPtr<Node>& image) {
    replaceImage(selectedImage_, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(const RefPtr<Node>& image) {
    replaceImage(disabledImage_, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// Enabled: the selected image while selected (when there is one), else the normal image.
// Disabled: the disabled image when there is one, else the normal image.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normalImage_.get();
    if (isEnabled() && isSelected() && selectedImage_) shown = selectedImage_.get();
    if (!isEnabled() && disabledImage_) shown = disabledImage_.get();
    for (Node* image : {normalImage_.get(), selectedImage_.get(), disabledImage_.get()})
        if (image) image->setVisible(image == shown);
}

// --- MenuItemImage -------------------------------------------------------------------

namespace {
// Loads `picture` into `sprite`; an empty name leaves it null. False when a named picture fails.
bool loadImage(const std::string& picture, RefPtr<Node>& sprite) {
    if (picture.empty()) return true;
    sprite = Sprite::create(picture);
    if (!sprite) log("MenuItemImage: picture \"%s\" did not load", picture.c_str());
    return sprite != nullptr;
}
}  // namespace

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalPicture, const std::string& selectedPicture,
                                            Callback callback) {
    return create(normalPicture, selectedPicture, {}, std::move(callback));
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalPicture, const std::string& selectedPicture,
                                            const std::string& disabledPicture, Callback callback) {
    RefPtr<Node> normal, selected, disabled;
    if (normalPicture.empty()) {
        log("MenuItemImage: no item without a normal picture");
        return nullptr;
    }
    if (!loadImage(normalPicture, normal) || !loadImage(selectedPicture, selected) ||
        !loadImage(disabledPicture, disabled))
        return nullptr;
    auto item = makeRef<MenuItemImage>();
    return item->initWithImages(normal, selected, disabled, std::move(callback)) ? item : nullptr;
}

}  // namespace engine

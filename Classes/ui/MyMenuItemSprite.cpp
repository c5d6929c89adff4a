#include "ui/MyMenuItemSprite.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"

namespace {

using engine::RefPtr;
using engine::Sprite;

// The pressed image: the picture at 1.2 times its size, moved by a tenth of its size down and
// left, so that (drawn from its corner, as menu items draw their images) it grows about the
// normal image's centre.
RefPtr<Sprite> pressedImage(const std::string& picture) {
    RefPtr<Sprite> image = Sprite::create(picture);
    if (!image) return nullptr;
    const engine::Size size = image->getContentSize();
    image->setScale(MyMenuItemSprite::kPressedScale);
    const float grow = (MyMenuItemSprite::kPressedScale - 1.f) / 2;
    image->setPosition(-grow * size.width, -grow * size.height);
    return image;
}

// Puts the content picture at the centre of `image` (its own size), less `offset` in x.
void addContent(Sprite& image, const std::string& content, float offset) {
    RefPtr<Sprite> sprite = Sprite::create(content);
    if (!sprite) return;
    const engine::Size size = image.getContentSize();
    sprite->setPosition(size.width / 2 - offset, size.height / 2);
    image.addChild(sprite);
}

RefPtr<engine::MenuItemSprite> build(const std::string& picture, const std::string* content, float ratio,
                                     MyMenuItemSprite::Callback callback, float offset) {
    RefPtr<Sprite> normal = Sprite::create(picture);
    RefPtr<Sprite> pressed = pressedImage(picture);
    if (!normal || !pressed) {
        engine::log("MyMenuItemSprite: no button for missing picture \"%s\"", picture.c_str());
        return nullptr;
    }
    if (content) {
        addContent(*normal, *content, offset);
        addContent(*pressed, *content, offset);
    }
    RefPtr<engine::MenuItemSprite> item = engine::MenuItemSprite::create(normal, pressed, std::move(callback));
    if (item) item->setScale(ratio);
    return item;
}

}  // namespace

RefPtr<engine::MenuItemSprite> MyMenuItemSprite::create(const std::string& picture, float ratio, Callback callback) {
    return build(picture, nullptr, ratio, std::move(callback), 0.f);
}

RefPtr<engine::MenuItemSprite> MyMenuItemSprite::create(const std::string& picture, const std::string& content,
                                                        float ratio, Callback callback, float offset) {
    return build(picture, &content, ratio, std::move(callback), offset);
}

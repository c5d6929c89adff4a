/*
 * Shows one picture as a child sprite, scales it so that its longer side is 64, and tests touches
 * against that scaled size. Loading by path goes through the texture cache and then joins the
 * texture overload, which swaps the child and refits it.
 */
#include "ui/MyHeadSprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/graphics/TextureCache.h"

engine::RefPtr<MyHeadSprite> MyHeadSprite::create(const std::string& picture) {
    engine::RefPtr<MyHeadSprite> head = engine::makeRef<MyHeadSprite>();
    if (!head->init()) return nullptr;
    head->replaceContent(picture);
    return head;
}

void MyHeadSprite::replaceContent(const std::string& path) {
    engine::RefPtr<engine::Texture> texture = engine::TextureCache::instance().addImage(path);
    if (!texture) {
        engine::log("MyHeadSprite: picture %s not shown", path.c_str());
        return;
    }
    replaceContent(texture);
}

void MyHeadSprite::replaceContent(const engine::RefPtr<engine::Texture>& texture) {
    engine::RefPtr<engine::Sprite> picture = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
    if (!picture) return;
    // The new sprite already exists at this point, so a failure above leaves the old picture in
    // place.
    if (content) removeChild(content.get(), true);
    content = picture;
    addChild(content);
    fitSize();
}

void MyHeadSprite::fitSize() {
    if (!content) return;
    const engine::Size size = content->getContentSize();
    const float longer = std::max(size.width, size.height);
    // A 128 x 96 picture gets scale 0.5 and shows as 64 x 48; one without size keeps its scale,
    // avoiding a division by zero.
    if (longer > 0) content->setScale(kFitSide / longer);
}

engine::Rect MyHeadSprite::rect() const {
    if (!content) return {-kFitSide / 2, -kFitSide / 2, kFitSide, kFitSide};
    const engine::Size size = content->getContentSize();
    const float w = size.width * content->getScaleX();
    const float h = size.height * content->getScaleY();
    return {-w / 2, -h / 2, w, h};
}

bool MyHeadSprite::containsTouchLocation(const engine::Touch* touch) const {
    return rect().containsPoint(convertTouchToNodeSpaceAR(touch));
}

bool MyHeadSprite::onTouchBegan(engine::Touch* touch) { return containsTouchLocation(touch); }

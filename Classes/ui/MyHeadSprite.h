#pragma once
// An avatar on screen: a content picture (its child) scaled to fit a 64 x 64 box, and a
// targeted touch handler (priority 0, swallowing) that claims exactly the touches on the
// picture, so they do not reach what lies behind the avatar. Owns its content sprite.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/graphics/Texture.h"
#include "ui/MyTouchableSprite.h"

class MyHeadSprite : public MyTouchableSprite {
public:
    // The side of the box every avatar is fitted into.
    static constexpr float kFitSide = 64.f;

    // The avatar of `picture` (a resource name or a path); with a missing picture it has no
    // content yet and shows nothing.
    static engine::RefPtr<MyHeadSprite> create(const std::string& picture);

    // Shows the picture file at `path` in place of the current content; a picture that
    // cannot be loaded keeps the current one.
    void replaceContent(const std::string& path);
    // Shows `texture` in place of the current content (removed with clean-up); null keeps it.
    void replaceContent(const engine::RefPtr<engine::Texture>& texture);
    // Scales the content uniformly by 64 / the longer side of its picture.
    void fitSize();
    // The touch area around the anchor: the content as shown (its picture size times its
    // scale), or the 64 x 64 box without content.
    [[nodiscard]] engine::Rect rect() const;
    [[nodiscard]] bool containsTouchLocation(const engine::Touch* touch) const;
    [[nodiscard]] engine::Sprite* getContent() const { return content.get(); }

    bool onTouchBegan(engine::Touch* touch) override;

private:
    engine::RefPtr<engine::Sprite> content;

protected:
    friend struct engine::RefFactory;
    MyHeadSprite() = default;
};

#pragma once
// A sub-rectangle of a texture (in pixels, y down), shown by a sprite as one frame.

#include "engine/base/Geometry.h"
#include "engine/graphics/Texture.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // Null when the picture does not load.
    static RefPtr<SpriteFrame> create(const std::string& picture);
    static RefPtr<SpriteFrame> create(const std::string& picture, const Rect& rect);
    static RefPtr<SpriteFrame> createWithTexture(const RefPtr<Texture>& texture, const Rect& rect);

    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    [[nodiscard]] const Rect& getRect() const { return rect_; }

private:
    RefPtr<Texture> texture_;
    Rect rect_;

protected:
    friend struct RefFactory;
    SpriteFrame() = default;
};

}  // namespace engine

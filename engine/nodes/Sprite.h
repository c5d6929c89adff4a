#pragma once
// A picture on screen: a texture sub-rectangle drawn with the node's transform, colour
// tint and opacity. Anchor (0.5, 0.5); content size = the sub-rectangle's size in points.
// Factories return null (and log) when the picture is missing or does not decode.

#include <string>

#include "engine/actions/FrameTarget.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"
#include "engine/nodes/Node.h"

namespace engine {

class Sprite : public Node, public FrameTarget {
public:
    static RefPtr<Sprite> create();
    static RefPtr<Sprite> create(const std::string& picture);
    static RefPtr<Sprite> create(const std::string& picture, const Rect& rect);
    static RefPtr<Sprite> createWithTexture(const RefPtr<Texture>& texture);
    static RefPtr<Sprite> createWithTexture(const RefPtr<Texture>& texture, const Rect& rect);
    static RefPtr<Sprite> createWithSpriteFrame(const RefPtr<SpriteFrame>& frame);

    bool init() override;
    bool initWithTexture(const RefPtr<Texture>& texture, const Rect& rect);

    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    void setTexture(const RefPtr<Texture>& texture);
    // Shows this part of the texture (pixels, y down) and takes its size as content size.
    void setTextureRect(const Rect& rect);
    [[nodiscard]] const Rect& getTextureRect() const { return textureRect_; }
    void setDisplayFrame(const RefPtr<SpriteFrame>& frame) override;
    [[nodiscard]] RefPtr<SpriteFrame> displayFrame() const override;
    [[nodiscard]] bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }
    [[nodiscard]] bool isFlipX() const { return flipX_; }
    [[nodiscard]] bool isFlipY() const { return flipY_; }
    void setBlendMode(BlendMode mode) { blend_ = mode; }
    [[nodiscard]] BlendMode getBlendMode() const { return blend_; }

    void draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) override;

private:
    RefPtr<Texture> texture_;
    Rect textureRect_;
    bool flipX_ = false;
    bool flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;

protected:
    friend struct RefFactory;
    Sprite() = default;
};

}  // namespace engine

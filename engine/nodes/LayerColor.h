#pragma once
// A layer that fills its content rectangle with one colour. The colour's alpha becomes the
// node's opacity, so setColor / setOpacity (and fade and tint actions) change what it shows.

#include "engine/graphics/Canvas.h"
#include "engine/nodes/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // A window-sized layer of `color`.
    static RefPtr<LayerColor> create(Color4B color);
    // A `width` × `height` layer of `color`.
    static RefPtr<LayerColor> create(Color4B color, float width, float height);

    bool initWithColor(Color4B color, float width, float height);

    void draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) override;

protected:
    friend struct RefFactory;
    LayerColor() = default;
};

}  // namespace engine

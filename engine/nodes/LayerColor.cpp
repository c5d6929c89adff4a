#include "engine/nodes/LayerColor.h"

#include "engine/core/Stage.h"

namespace engine {

RefPtr<LayerColor> LayerColor::create(Color4B color) {
    const Size win = Stage::instance().getWinSize();
    return create(color, win.width, win.height);
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    auto layer = makeRef<LayerColor>();
    return layer->initWithColor(color, width, height) ? layer : nullptr;
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    if (!Layer::init()) return false;
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) {
    const Size s = getContentSize();
    if (opacity == 0 || s.width <= 0 || s.height <= 0) return;
    const Color3B c = getColor();
    canvas.fillRect({0, 0, s.width, s.height}, transform, {c.r, c.g, c.b, 255}, opacity);
}

}  // namespace engine

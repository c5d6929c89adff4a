#include "engine/nodes/Label.h"

#include "engine/render/FontCache.h"

namespace engine {

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    auto label = makeRef<Label>();
    return label->initWithString(text, fontName, fontSize) ? label : nullptr;
}

bool Label::initWithString(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Sprite::init()) return false;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    render();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

void Label::render() {
    FontCache& fonts = FontCache::instance();
    RefPtr<Texture> texture = fonts.renderText(text_, fontName_, fontSize_);
    setTexture(texture);
    const float height = texture && !texture->image().empty() ? texture->getContentSize().height
                                                              : fonts.lineHeight(fontName_, fontSize_);
    const float width = texture ? texture->getContentSize().width : 0.f;
    setTextureRect({0, 0, width, height});
}

}  // namespace engine

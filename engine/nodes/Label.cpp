#include "engine/nodes/Label.h"

#include "engine/graphics/FontCache.h"

namespace engine {
namespace {

constexpr const char* kEllipsis = "\u2026";

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::string Label::boundedText(const std::string& text) {
    std::string shown;
    size_t lineCharacters = 0;
    size_t lines = 1;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (byte == '\n') {
            if (++lines > kMaxLines) return shown + kEllipsis;
            lineCharacters = 0;
        } else if (startsCharacter(byte)) {
            if (++characters > kMaxCharacters) return shown + kEllipsis;
            if (++lineCharacters > kMaxLineCharacters) {
                // The rest of this line is dropped.
                shown += kEllipsis;
                while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
                continue;
            }
        }
        shown += byte;
    }
    return shown;
}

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
    RefPtr<Texture> texture = fonts.renderText(boundedText(text_), fontName_, fontSize_);
    setTexture(texture);
    const float height = texture && !texture->image().empty() ? texture->getContentSize().height
                                                              : fonts.lineHeight(fontName_, fontSize_);
    const float width = texture ? texture->getContentSize().width : 0.f;
    setTextureRect({0, 0, width, height});
}

}  // namespace engine

#include "engine/nodes/LabelAtlas.h"

#include "engine/base/Log.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/TextureCache.h"

namespace engine {

RefPtr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& picture, int cellWidth,
                                      int cellHeight, char firstChar) {
    RefPtr<Texture> texture = TextureCache::instance().addImage(picture);
    auto label = makeRef<LabelAtlas>();
    if (!label->initWithTexture(text, texture, cellWidth, cellHeight)) return nullptr;
    const int columns = texture->getPixelsWide() / cellWidth;
    const int cellCount = columns * (texture->getPixelsHigh() / cellHeight);
    const int first = static_cast<unsigned char>(firstChar);
    for (int c = first; c < 256 && c - first < cellCount; ++c) label->cells_[static_cast<size_t>(c)] = c - first;
    return label;
}

RefPtr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& picture, int cellWidth,
                                      int cellHeight, const std::string& charMap) {
    return createWithTexture(text, TextureCache::instance().addImage(picture), cellWidth, cellHeight, charMap);
}

RefPtr<LabelAtlas> LabelAtlas::createWithTexture(const std::string& text, const RefPtr<Texture>& texture,
                                                 int cellWidth, int cellHeight, const std::string& charMap) {
    auto label = makeRef<LabelAtlas>();
    if (!label->initWithTexture(text, texture, cellWidth, cellHeight)) return nullptr;
    for (size_t i = charMap.size(); i-- > 0;) label->cells_[static_cast<unsigned char>(charMap[i])] = int(i);
    return label;
}

bool LabelAtlas::initWithTexture(const std::string& text, const RefPtr<Texture>& texture, int cellWidth,
                                 int cellHeight) {
    if (!texture) {
        log("LabelAtlas: no picture for \"%s\"", text.c_str());
        return false;
    }
    if (cellWidth <= 0 || cellHeight <= 0) {
        log("LabelAtlas: cell size %dx%d refused", cellWidth, cellHeight);
        return false;
    }
    texture_ = texture;
    cellWidth_ = cellWidth;
    cellHeight_ = cellHeight;
    cells_.fill(-1);
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize({float(static_cast<size_t>(cellWidth_) * text_.size()), float(cellHeight_)});
}

void LabelAtlas::draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) {
    if (opacity == 0) return;
    const int columns = texture_->getPixelsWide() / cellWidth_;
    if (columns <= 0) return;
    for (size_t i = 0; i < text_.size(); ++i) {
        const int cell = cells_[static_cast<unsigned char>(text_[i])];
        if (cell < 0) continue;
        const Rect source{float(cell % columns * cellWidth_), float(cell / columns * cellHeight_), float(cellWidth_),
                          float(cellHeight_)};
        const Rect dest{float(i * static_cast<size_t>(cellWidth_)), 0, float(cellWidth_), float(cellHeight_)};
        canvas.drawTexture(*texture_, source, dest, transform, getColor(), opacity);
    }
}

}  // namespace engine

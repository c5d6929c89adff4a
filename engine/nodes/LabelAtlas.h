#pragma once
// Text drawn from fixed-size cells of one picture (score digits, medal levels). Cells are
// read left to right, then top to bottom. Character c shows cell (c - firstChar), or, with a
// character map, cell (position of c in the map); a character without a cell draws nothing
// but still takes its place. Anchor (0, 0); content size = (cell width × characters, cell
// height). Characters are bytes: the texts are ASCII.

#include <array>
#include <string>

#include "engine/graphics/Texture.h"
#include "engine/nodes/Node.h"

namespace engine {

class LabelAtlas : public Node {
public:
    // Null (logged) when the picture does not load or a cell size is not positive.
    static RefPtr<LabelAtlas> create(const std::string& text, const std::string& picture, int cellWidth,
                                     int cellHeight, char firstChar);
    static RefPtr<LabelAtlas> create(const std::string& text, const std::string& picture, int cellWidth,
                                     int cellHeight, const std::string& charMap);
    static RefPtr<LabelAtlas> createWithTexture(const std::string& text, const RefPtr<Texture>& texture,
                                                int cellWidth, int cellHeight, const std::string& charMap);

    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return text_; }
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }

    void draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) override;

private:
    bool initWithTexture(const std::string& text, const RefPtr<Texture>& texture, int cellWidth, int cellHeight);

    RefPtr<Texture> texture_;
    std::string text_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    std::array<int, 256> cells_{};  // cell index per byte, -1 for none

protected:
    friend struct RefFactory;
    LabelAtlas() = default;
};

}  // namespace engine

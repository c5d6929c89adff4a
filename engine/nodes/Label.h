#pragma once
// A line (or lines, split at "\n") of UTF-8 text: a Sprite over the text rendered in white
// by the FontCache, so the node colour tints it and `setTextureRect` shows a window onto it.
// Anchor (0.5, 0.5); content size = the rendered size (an empty text is 0 wide and one line
// high). `setString` renders again only when the text changes.

#include <string>

#include "engine/nodes/Sprite.h"

namespace engine {

class Label : public Sprite {
public:
    static RefPtr<Label> create(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return text_; }
    [[nodiscard]] const std::string& getFontName() const { return fontName_; }
    [[nodiscard]] float getFontSize() const { return fontSize_; }

private:
    void render();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 0.f;

protected:
    friend struct RefFactory;
    Label() = default;
};

}  // namespace engine

#pragma once
// A line (or lines, split at "\n") of UTF-8 text: a Sprite over the text rendered in white
// by the FontCache, so the node colour tints it and `setTextureRect` shows a window onto it.
// Anchor (0.5, 0.5); content size = the rendered size (an empty text is 0 wide and one line
// high). `setString` renders again only when the text changes. However long the text (a
// title from the network may be anything), what is rendered is bounded: each line is cut to
// kMaxLineCharacters, the text to kMaxLines lines and kMaxCharacters, a cut marked with "…";
// getString still gives the whole text.

#include <string>

#include "engine/nodes/Sprite.h"

namespace engine {

class Label : public Sprite {
public:
    static constexpr size_t kMaxLineCharacters = 200;
    static constexpr size_t kMaxLines = 32;
    static constexpr size_t kMaxCharacters = 2000;

    static RefPtr<Label> create(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return text_; }
    [[nodiscard]] const std::string& getFontName() const { return fontName_; }
    [[nodiscard]] float getFontSize() const { return fontSize_; }

    // `text` as a label renders it: cut to the bounds above, whole UTF-8 characters only.
    static std::string boundedText(const std::string& text);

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

#include "notes/BubbleLook.h"

#include "engine/base/Log.h"
#include "engine/nodes/LabelAtlas.h"
#include "notes/NotePictures.h"

namespace {

constexpr int kGlyphWidth = 24;
constexpr int kGlyphHeight = 22;
constexpr char kFirstGlyph = '1';
constexpr float kNumberScale = 1.2f;
// Offset of the label's lower-left corner from the ball's centre.
constexpr engine::Vec2 kNumberOffset{-10.f, -30.f};

template <class Table>
bool inRange(const Table& table, int index) {
    return index >= 0 && static_cast<size_t>(index) < table.size();
}

}  // namespace

std::optional<BubbleLook> BubbleLook::create(int colour, int bubbleKind, int number) {
    if (!inRange(NOTE_BALL_PICTURES, colour) || !inRange(NOTE_BUBBLE_PICTURES, bubbleKind) ||
        number < 1 || !inRange(NOTE_NUMBER_TEXTS, number)) {
        engine::log("BubbleLook: no look for colour %d, bubble kind %d, number %d", colour, bubbleKind, number);
        return std::nullopt;
    }
    BubbleLook look;
    look.bubble = engine::Sprite::create(NOTE_BUBBLE_PICTURES[static_cast<size_t>(bubbleKind)]);
    look.ball = engine::Sprite::create(NOTE_BALL_PICTURES[static_cast<size_t>(colour)]);
    auto label = engine::LabelAtlas::create("12345", NOTE_NUMBER_PICTURE, kGlyphWidth, kGlyphHeight, kFirstGlyph);
    if (!look.bubble || !look.ball || !label) return std::nullopt;

    look.bubble->setScale(kNotePictureScale);
    look.ball->setScale(kNotePictureScale);
    look.bubbleSize = look.bubble->getContentSize();
    look.ballSize = look.ball->getContentSize();
    label->setString(NOTE_NUMBER_TEXTS[static_cast<size_t>(number)]);
    label->setScale(kNumberScale);
    label->setPosition(engine::Vec2{look.ballSize.width / 2, look.ballSize.height / 2} + kNumberOffset);
    look.ball->addChild(label);
    return look;
}

engine::Rect BubbleLook::rectAt(engine::Vec2 centre) const {
    const float w = bubbleSize.width * kNotePictureScale;
    const float h = bubbleSize.height * kNotePictureScale;
    return {centre.x - bubbleSize.width / 2 * kNotePictureScale, centre.y - bubbleSize.height / 2 * kNotePictureScale, w, h};
}

void BubbleLook::removeNumber() const {
    if (ball) ball->removeAllChildren(true);
}

#pragma once
// The pictures shared by the tap note and the key note: the bubble, the ball and the number
// label on the ball. A value held by the note that shows it; the note adds the sprites as
// its children and so owns them.

#include <optional>

#include "engine/base/Geometry.h"
#include "engine/nodes/Sprite.h"

struct BubbleLook {
    engine::RefPtr<engine::Sprite> bubble;  // the bubble kind's picture
    engine::RefPtr<engine::Sprite> ball;    // the colour's picture, carrying the number label
    engine::Size bubbleSize;                // content size of the bubble picture
    engine::Size ballSize;                  // content size of the ball picture

    // Builds the pictures for a colour (0 to 2), a bubble kind (0 or 1) and a number (1 to 5);
    // nothing (and a log line) when an index is out of range or a picture is missing.
    static std::optional<BubbleLook> create(int colour, int bubbleKind, int number);

    // The hit rectangle of a bubble centred at `centre`: the scaled bubble picture.
    [[nodiscard]] engine::Rect rectAt(engine::Vec2 centre) const;
    // Takes the number label off the ball.
    void removeNumber() const;
};

#include "play/NotePlacement.h"

#include <cstdlib>

namespace {
constexpr float kNoteScale = 0.83f;
}

NotePlacement::NotePlacement(engine::Size noteSize, engine::Size windowSize) : window(windowSize) {
    minX = noteSize.width / 2 * kNoteScale;
    maxX = window.width - noteSize.width / 2 * kNoteScale;
    minY = noteSize.height / 2 * kNoteScale;
    maxY = window.height - noteSize.height / 2 * kNoteScale;
    edgeBand = static_cast<int>(noteSize.width * 3 * kNoteScale * 0.5f);
    innerMinX = static_cast<float>(edgeBand);
    innerMaxX = window.width - static_cast<float>(edgeBand);
    innerMinY = static_cast<float>(edgeBand);
    innerMaxY = window.height - static_cast<float>(edgeBand);
}

int NotePlacement::getRandom(int low, int high) {
    if (high < low) return low;  // an empty range has no draw; keep the modulus positive
    const long span = static_cast<long>(high) - low + 1;
    return static_cast<int>(low + lrand48() % span);
}

bool NotePlacement::inCornerBox(engine::Vec2 p) const {
    const bool sideX = (minX < p.x && p.x < innerMinX) || (innerMaxX < p.x && p.x < maxX);
    const bool sideY = (innerMaxY < p.y && p.y < maxY) || (minY < p.y && p.y < innerMinY);
    return sideX && sideY;
}

engine::Vec2 NotePlacement::getRandomPos() const {
    engine::Vec2 p;
    for (int draw = 0; draw < kMaxCornerDraws; ++draw) {
        p.x = static_cast<float>(getRandom(static_cast<int>(minX), static_cast<int>(maxX - minX)));
        p.y = static_cast<float>(getRandom(static_cast<int>(minY), static_cast<int>(maxY - minY)));
        if (!inCornerBox(p)) break;
    }
    return p;
}

float NotePlacement::getRandomAngle(engine::Vec2 p) const {
    if (innerMinX <= p.x && p.x <= innerMaxX && innerMinY <= p.y && p.y <= innerMaxY)
        return static_cast<float>(getRandom(0, 360));
    if (0 < p.x && p.x < innerMinX) return 90;
    if (innerMaxX < p.x && p.x < window.width) return 270;
    if (0 < p.y && p.y < innerMinY) return 180;
    return 0;
}

bool NotePlacement::testCover(const engine::Rect& rect) const {
    for (const auto& entry : occupiedRects)
        if (entry.getRect().intersectsRect(rect)) return true;
    return false;
}

void NotePlacement::occupy(const engine::Rect& rect) { occupiedRects.push_back(RectObject(rect)); }

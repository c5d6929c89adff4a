#pragma once
// The parts of a frame that must be drawn again: pixel boxes marked changed are rounded out
// to tiles of a fixed grid, and the marked tiles come back as a few rectangles (runs of tiles
// along a row, stacked where runs of the next rows line up). Sized once per target size, so
// marking and reading allocate nothing after the first frames.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Pixels [left, right) × [top, bottom).
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    [[nodiscard]] bool empty() const { return left >= right || top >= bottom; }
    [[nodiscard]] bool intersects(const PixelRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

class DamageGrid {
public:
    static constexpr int kTile = 16;  // pixels a side

    // Forgets every mark; `area` (inside a width × height target) bounds what is marked from now on.
    void reset(int width, int height, const PixelRect& area);
    // Marks every tile that `box` touches.
    void mark(const PixelRect& box);
    [[nodiscard]] bool anyMarked() const { return marked_; }
    // The marked tiles as disjoint rectangles within the area, in row order.
    void rectangles(std::vector<PixelRect>& out);

private:
    int columns_ = 0, rows_ = 0;
    PixelRect area_;
    std::vector<uint8_t> tiles_;  // one flag a tile, row after row
    std::vector<size_t> open_, reaching_;  // rectangles that may still grow down
    bool marked_ = false;
};

}  // namespace engine

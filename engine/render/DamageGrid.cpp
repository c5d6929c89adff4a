#include "engine/render/DamageGrid.h"

#include <algorithm>

namespace engine {

void DamageGrid::reset(int width, int height, const PixelRect& area) {
    columns_ = (std::max(width, 1) + kTile - 1) / kTile;
    rows_ = (std::max(height, 1) + kTile - 1) / kTile;
    tiles_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), 0);
    area_ = area;
    marked_ = false;
}

void DamageGrid::mark(const PixelRect& box) {
    const PixelRect b{std::max(box.left, area_.left), std::max(box.top, area_.top), std::min(box.right, area_.right),
                      std::min(box.bottom, area_.bottom)};
    if (b.empty()) return;
    marked_ = true;
    for (int ty = b.top / kTile; ty <= (b.bottom - 1) / kTile; ++ty) {
        uint8_t* line = tiles_.data() + static_cast<size_t>(ty) * static_cast<size_t>(columns_);
        std::fill(line + b.left / kTile, line + (b.right - 1) / kTile + 1, uint8_t(1));
    }
}

void DamageGrid::rectangles(std::vector<PixelRect>& out) {
    out.clear();
    if (!marked_) return;
    open_.clear();  // rectangles that reach the bottom of the tile row above
    for (int ty = 0; ty < rows_; ++ty) {
        reaching_.clear();
        const uint8_t* line = tiles_.data() + static_cast<size_t>(ty) * static_cast<size_t>(columns_);
        for (int tx = 0; tx < columns_;) {
            if (!line[tx]) {
                ++tx;
                continue;
            }
            const int first = tx;
            while (tx < columns_ && line[tx]) ++tx;
            const PixelRect run{std::max(first * kTile, area_.left), std::max(ty * kTile, area_.top),
                                std::min(tx * kTile, area_.right), std::min((ty + 1) * kTile, area_.bottom)};
            if (run.empty()) continue;
            // A rectangle just above over the same columns grows down instead.
            const auto above = std::find_if(open_.begin(), open_.end(), [&](size_t i) {
                return out[i].left == run.left && out[i].right == run.right && out[i].bottom == run.top;
            });
            if (above != open_.end()) {
                out[*above].bottom = run.bottom;
                reaching_.push_back(*above);
            } else {
                reaching_.push_back(out.size());
                out.push_back(run);
            }
        }
        open_.swap(reaching_);
    }
    std::fill(tiles_.begin(), tiles_.end(), uint8_t(0));
    marked_ = false;
}

}  // namespace engine

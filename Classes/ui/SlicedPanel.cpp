#include "ui/SlicedPanel.h"

#include <algorithm>

#include "ui/Pictures.h"

void SlicedPanel::addTo(engine::Node& parent) const {
    const engine::Size size = pictureSize(picture);
    const float middleRows = size.height - topRows - bottomRows;
    // Each front slice also covers the middle slice's nearest picture row, drawn over the
    // same row of it: two slices meeting edge to edge at a pixel's centre left that pixel
    // row to neither (a line of the background across the panel).
    const float overlap = middleRows > 0 ? std::min(1.f, middleRows) : 0.f;
    struct Slice {
        float ownRows;  // the slice's rows of the panel; without any it is left out
        float firstRow, rows;
        int z;
    };
    const Slice slices[] = {{topRows, 0, topRows + overlap, frontZ},
                            {middleRows, topRows, middleRows, backZ},
                            {bottomRows, topRows + middleRows - overlap, bottomRows + overlap, frontZ}};
    const float pictureTop = centre.y + size.height * scale / 2;
    for (const Slice& slice : slices) {
        if (slice.ownRows <= 0) continue;
        engine::RefPtr<engine::Sprite> sprite = spriteOrPlaceholder(picture, {0, slice.firstRow, size.width, slice.rows});
        sprite->setScale(scale);
        sprite->setPosition(centre.x, pictureTop - (slice.firstRow + slice.rows / 2) * scale);
        parent.addChild(sprite, slice.z);
    }
}

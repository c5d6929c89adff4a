#include "ui/SlicedPanel.h"

#include "ui/Pictures.h"

void SlicedPanel::addTo(engine::Node& parent) const {
    const engine::Size size = pictureSize(picture);
    const float middleRows = size.height - topRows - bottomRows;
    struct Slice {
        float firstRow, rows;
        int z;
    };
    const Slice slices[] = {
        {0, topRows, frontZ}, {topRows, middleRows, backZ}, {topRows + middleRows, bottomRows, frontZ}};
    float top = centre.y + size.height * scale / 2;
    for (const Slice& slice : slices) {
        if (slice.rows <= 0) continue;
        engine::RefPtr<engine::Sprite> sprite = spriteOrPlaceholder(picture, {0, slice.firstRow, size.width, slice.rows});
        const float height = slice.rows * scale;
        sprite->setScale(scale);
        sprite->setPosition(centre.x, top - height / 2);
        parent.addChild(sprite, slice.z);
        top -= height;
    }
}

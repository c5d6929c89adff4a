#pragma once
// One tab of a MyTab: the tab's picture centred on the item, and the tab's number (1 or 2).
// Its content size is the picture's size. A sprite without a picture of its own; it owns the
// picture sprite as its child.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

namespace engine { class Touch; }

class MyTabItem : public engine::Sprite {
public:
    // Null when the item cannot be built; a missing picture gives an empty, untouchable tab.
    static engine::RefPtr<MyTabItem> create(const std::string& picture, int number);

    bool init() override;

    // The picture's box centred on the item: (-w/2, -h/2, w, h).
    [[nodiscard]] engine::Rect rect() const;
    [[nodiscard]] bool containsTouchLocation(const engine::Touch* touch) const;
    // Tints the picture (the item's own colour is left alone).
    void setTabColor(engine::Color3B color);

    [[nodiscard]] int getNumber() const { return number; }
    [[nodiscard]] engine::Sprite* getInnerSprite() const { return inner.get(); }

private:
    std::string picture;
    int number;
    engine::RefPtr<engine::Sprite> inner;

protected:
    friend struct engine::RefFactory;
    MyTabItem(std::string tabPicture, int tabNumber);
};

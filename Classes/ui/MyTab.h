#pragma once
// A two-tab switch: two MyTabItems stacked vertically, the first `offset` points above the
// tab's centre and the second as far below. The selected tab is drawn in front and in white,
// the other behind it in grey. A press shows the pressed tab's look at once; releasing on it
// selects it and tells the parent screen (its WidgetOwner) through tabCallback(number), while
// releasing elsewhere brings the selected tab's look back. With reselect off, a tap on the
// selected tab does nothing.
//
// The selection is kept apart from the press look, so that a press on the other tab (which
// already brings it to the front) still reports when released on it. The tab owns its items
// as children; while on screen it is a swallowing targeted touch handler of priority 0.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "ui/MyTabItem.h"
#include "ui/MyTouchableSprite.h"

class MyTab : public MyTouchableSprite {
public:
    static constexpr engine::Color3B kSelectedColor{255, 255, 255};
    static constexpr engine::Color3B kOtherColor{128, 128, 128};
    static constexpr int kFrontDepth = 2;
    static constexpr int kBackDepth = 1;

    // Null when the tab cannot be built.
    static engine::RefPtr<MyTab> create(const std::string& firstPicture, const std::string& secondPicture,
                                        float offset, bool reselect);

    bool init() override;

    // Reorders the two items to these z-orders.
    void changeDeep(int firstDepth, int secondDepth);

    void setEnabled(bool on) { enabled = on; }
    [[nodiscard]] bool isEnabled() const { return enabled; }
    // The selected tab's number, 1 at construction.
    [[nodiscard]] int getSelected() const { return selected; }
    // The tab under the current (or last) touch.
    [[nodiscard]] int getPressed() const { return pressed; }
    [[nodiscard]] MyTabItem* getFirstItem() const { return firstItem.get(); }
    [[nodiscard]] MyTabItem* getSecondItem() const { return secondItem.get(); }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    // As a release outside the pressed tab.
    void onTouchCancelled(engine::Touch* touch) override;

private:
    // Front depth and white for tab `number`, back depth and grey for the other.
    void showAsFront(int number);
    [[nodiscard]] MyTabItem* item(int number) const;
    void tellParent(int number);

    std::string firstPicture;
    std::string secondPicture;
    engine::RefPtr<MyTabItem> firstItem;
    engine::RefPtr<MyTabItem> secondItem;
    float offset;
    int pressed = 1;
    int selected = 1;
    int firstDeep = kFrontDepth;
    int secondDeep = kBackDepth;
    bool enabled = true;
    bool reselect;

protected:
    friend struct engine::RefFactory;
    MyTab(std::string first, std::string second, float itemOffset, bool allowReselect);
};

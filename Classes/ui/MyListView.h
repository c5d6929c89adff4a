#pragma once
// The vertical scrolling list of the menu screens. It builds one row widget per row of its
// table (MyListAdapter in the list layout, MyListAdapter2 in the table layout), stacks them
// downward from its own origin, and lets the player drag them, fling them with a speed that
// drops by about 5 points per second every frame, and see them spring back in 0.5 s when
// dragged past either end. Row buttons and the load-more entry report to the parent screen
// (its WidgetOwner) through itemClickCallback and loadmoreCallback.
//
// A sprite without a picture that, while on screen, is a targeted touch handler of
// priority 0 that swallows the touches it claims. It owns its rows and load-more menu as
// children; its parent screen owns it.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Menu.h"
#include "ground/StringTable.h"
#include "ui/MyListAdapterBase.h"
#include "ui/MyTouchableSprite.h"

class MyListView : public MyTouchableSprite {
public:
    enum class Overscroll { InRange, PastStart, PastEnd };

    static constexpr float kListX = 25.f;
    static constexpr float kTableExtraPerRow = 2.f;
    static constexpr float kTouchLeft = 90.f;
    static constexpr float kTouchAbove = 55.f;
    static constexpr float kFlingThreshold = 4.f;
    static constexpr float kFlingFactor = 50.f;
    static constexpr int kSpeedDropPerFrame = 5;
    static constexpr int kSlowestFling = 1;
    static constexpr float kSpringBackSeconds = 0.5f;
    static constexpr const char* kLoadMorePicture = "loadmore.png";
    static constexpr float kLoadMoreScale = 0.83f;
    static constexpr float kLoadMoreOffsetX = -20.f;

    // No bottom band, no load-more entry.
    static engine::RefPtr<MyListView> create(int kind, float rowGap, const StringTable& rows, float topMargin);
    // No load-more entry.
    static engine::RefPtr<MyListView> create(int kind, float rowGap, const StringTable& rows, float topMargin,
                                             float bottomMargin);
    static engine::RefPtr<MyListView> create(int kind, float rowGap, bool showLoadMore, const StringTable& rows,
                                             float topMargin, float bottomMargin);

    bool init() override;

    // Stores the home position (the scroll start) and moves the list there.
    void setInitPos(engine::Vec2 point);
    // A row button was tapped: for the player lists (kinds 0 to 2) the parent screen's
    // itemClickCallback(rowIndex); other kinds do nothing.
    void itemCallback(int rowIndex, int kind);
    // The load-more entry was tapped: the parent screen's loadmoreCallback().
    void loadmoreCallback(engine::Ref* sender);
    // The touch area in the list's own coordinates: from 90 points left of the origin to the
    // content's right edge, from the bottom of the last row to 55 points above the origin.
    [[nodiscard]] engine::Rect rect() const;
    // One fling step.
    void move(float dt);
    // End of a spring-back that followed a touch.
    void onStop();

    // While disabled (or hidden) the list claims no touches.
    void setEnabled(bool on) { enabled = on; }
    [[nodiscard]] bool isEnabled() const { return enabled; }

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    // As an end without a fling.
    void onTouchCancelled(engine::Touch* touch) override;

    [[nodiscard]] int getKind() const { return kind; }
    [[nodiscard]] int getRowCount() const { return rowCount; }
    [[nodiscard]] engine::Size getRowSize() const { return rowSize; }
    [[nodiscard]] float getCenterX() const { return centerX; }
    // Width and height of all rows (and of the load-more term in the list layout).
    [[nodiscard]] engine::Size getListSize() const { return listSize; }
    [[nodiscard]] engine::Vec2 getHomePosition() const { return homePosition; }
    [[nodiscard]] float getEndY() const { return bottomMargin + listSize.height; }
    [[nodiscard]] float getVisibleHeight() const;
    // The content is taller than the visible height: only then does a release fling.
    [[nodiscard]] bool isTallerThanScreen() const { return listSize.height > getVisibleHeight(); }
    [[nodiscard]] float getLastDelta() const { return lastDelta; }
    [[nodiscard]] float getSpeed() const { return speed; }
    [[nodiscard]] bool isFlinging() const;
    [[nodiscard]] Overscroll getOverscroll() const { return overscroll; }
    // The menu of the load-more entry; a child of the list only when shown.
    [[nodiscard]] engine::Menu* getLoadMoreMenu() const { return loadMoreMenu.get(); }

private:
    void layoutRows();
    // The row widget of table row `index` for this list's kind; null for kinds without rows.
    [[nodiscard]] engine::RefPtr<MyListAdapterBase> buildRow(int index);
    void buildLoadMore();
    // The overscroll state of the list standing at `y`.
    [[nodiscard]] Overscroll overscrollAt(float y) const;
    // A 0.5 s move back to the home position (PastStart) or the end position (PastEnd),
    // followed by onStop when `thenStop`.
    void springBack(Overscroll side, bool thenStop);
    void finishTouch();

    int kind;
    StringTable rows;
    int rowCount;
    float rowGap;
    float topMargin;
    float bottomMargin;
    bool showLoadMore;
    bool enabled = true;
    engine::Size rowSize;
    float centerX = 0.f;
    engine::Size listSize;
    engine::Size loadMoreSize;
    engine::RefPtr<engine::Menu> loadMoreMenu;
    engine::Vec2 homePosition;
    engine::Vec2 lastTouch;
    float lastDelta = 0.f;
    float speed = 0.f;
    Overscroll overscroll = Overscroll::InRange;

protected:
    friend struct engine::RefFactory;
    MyListView(int listKind, float gap, bool withLoadMore, StringTable table, float top, float bottom);
};

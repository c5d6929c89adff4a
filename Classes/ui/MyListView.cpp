#include "ui/MyListView.h"

#include <cmath>
#include <utility>

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Touch.h"
#include "engine/nodes/MenuItem.h"
#include "ground/ScreenMetrics.h"
#include "ui/ListType.h"
#include "ui/MyListAdapter.h"
#include "ui/MyListAdapter2.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/WidgetOwner.h"

namespace {

// The integer part of the speed's magnitude, the unit of the fling's decay.
int wholeSpeed(float speed) { return static_cast<int>(std::fabs(speed)); }

}  // namespace

engine::RefPtr<MyListView> MyListView::create(int kind, float rowGap, const StringTable& rows, float topMargin) {
    return create(kind, rowGap, false, rows, topMargin, 0.f);
}

engine::RefPtr<MyListView> MyListView::create(int kind, float rowGap, const StringTable& rows, float topMargin,
                                              float bottomMargin) {
    return create(kind, rowGap, false, rows, topMargin, bottomMargin);
}

engine::RefPtr<MyListView> MyListView::create(int kind, float rowGap, bool showLoadMore, const StringTable& rows,
                                              float topMargin, float bottomMargin) {
    engine::RefPtr<MyListView> list =
        engine::makeRef<MyListView>(kind, rowGap, showLoadMore, rows, topMargin, bottomMargin);
    return list->init() ? list : nullptr;
}

MyListView::MyListView(int listKind, float gap, bool withLoadMore, StringTable table, float top, float bottom)
    : kind(listKind),
      rows(std::move(table)),
      rowCount(static_cast<int>(rows.size())),
      rowGap(gap),
      topMargin(top),
      bottomMargin(bottom),
      showLoadMore(withLoadMore) {}

bool MyListView::init() {
    if (!Sprite::init()) return false;
    layoutRows();
    return true;
}

engine::RefPtr<MyListAdapterBase> MyListView::buildRow(int index) {
    const std::vector<std::string>& row = rows[static_cast<size_t>(index)];
    if (isListLayout(kind)) return MyListAdapter::create(index, kind, row);
    if (isTableLayout(kind)) return MyListAdapter2::create(index, kind, row);
    return nullptr;
}

void MyListView::layoutRows() {
    removeAllChildren();
    const float rowX = isListLayout(kind) ? kListX : 0.f;
    for (int i = 0; i < rowCount; ++i) {
        engine::RefPtr<MyListAdapterBase> row = buildRow(i);
        if (!row) continue;
        if (i == 0) {
            rowSize = row->getSize();
            centerX = row->getCenterX();
        }
        row->setPosition(rowX, -static_cast<float>(i) * (rowGap + rowSize.height));
        addChild(row);
    }
    buildLoadMore();
    const float count = static_cast<float>(rowCount);
    if (isTableLayout(kind))
        listSize = {rowSize.width, count * (rowSize.height + rowGap + kTableExtraPerRow)};
    else
        listSize = {rowSize.width, count * (rowSize.height + rowGap) + loadMoreSize.height};
}

void MyListView::buildLoadMore() {
    engine::RefPtr<engine::MenuItemSprite> entry =
        MyMenuItemSprite::create(kLoadMorePicture, kLoadMoreScale, this, &MyListView::loadmoreCallback);
    loadMoreMenu = entry ? engine::Menu::create({entry}) : engine::Menu::create();
    loadMoreMenu->setPosition(0, 0);
    if (entry) {
        const engine::Size size = entry->getContentSize();
        loadMoreSize = {size.width * kLoadMoreScale, size.height * kLoadMoreScale};
        entry->setPosition(centerX + kLoadMoreOffsetX,
                           -static_cast<float>(rowCount) * (rowSize.height + rowGap));
    }
    if (isListLayout(kind) && showLoadMore) addChild(loadMoreMenu);
}

void MyListView::setInitPos(engine::Vec2 point) {
    homePosition = point;
    setPosition(point);
}

void MyListView::itemCallback(int rowIndex, int rowKind) {
    if (!isListLayout(rowKind)) return;
    auto* screen = dynamic_cast<WidgetOwner*>(getParent());
    if (!screen) {
        engine::log("MyListView: a row was tapped but the list is not on a screen");
        return;
    }
    screen->itemClickCallback(rowIndex);
}

void MyListView::loadmoreCallback(engine::Ref*) {
    auto* screen = dynamic_cast<WidgetOwner*>(getParent());
    if (!screen) {
        engine::log("MyListView: load-more was tapped but the list is not on a screen");
        return;
    }
    screen->loadmoreCallback();
}

engine::Rect MyListView::rect() const {
    return {-kTouchLeft, -listSize.height, listSize.width + kTouchLeft, listSize.height + kTouchAbove};
}

float MyListView::getVisibleHeight() const { return SCREEN_HEIGHT - topMargin - bottomMargin; }

bool MyListView::isFlinging() const { return isScheduled(&MyListView::move); }

MyListView::Overscroll MyListView::overscrollAt(float y) const {
    if (y < homePosition.y) return Overscroll::PastStart;
    if (y > getEndY()) return isTallerThanScreen() ? Overscroll::PastEnd : Overscroll::PastStart;
    return Overscroll::InRange;
}

bool MyListView::onTouchBegan(engine::Touch* touch) {
    if (!enabled || !isVisibleUpTheTree() || !rect().containsPoint(convertTouchToNodeSpace(touch))) return false;
    stopAllActions();
    unschedule(&MyListView::move);
    lastTouch = touch->getLocation();
    return true;
}

void MyListView::onTouchMoved(engine::Touch* touch) {
    // Design points, y up: the finger moving up gives a positive step.
    const engine::Vec2 location = touch->getLocation();
    lastDelta = location.y - lastTouch.y;
    setPosition(getPositionX(), getPositionY() + lastDelta);
    lastTouch = location;
    // Judged where the step has left the list, so that a step across an end counts.
    overscroll = overscrollAt(getPositionY());
}

void MyListView::onTouchEnded(engine::Touch*) {
    if (std::fabs(lastDelta) > kFlingThreshold && isTallerThanScreen()) {
        speed = lastDelta * kFlingFactor;
        unschedule(&MyListView::move);
        schedule(&MyListView::move, 0.f);
    }
    finishTouch();
}

void MyListView::onTouchCancelled(engine::Touch*) { finishTouch(); }

void MyListView::finishTouch() {
    lastDelta = 0.f;
    if (overscroll != Overscroll::InRange) springBack(overscroll, true);
}

void MyListView::springBack(Overscroll side, bool thenStop) {
    const engine::Vec2 target =
        side == Overscroll::PastStart ? homePosition : engine::Vec2{getPositionX(), getEndY()};
    std::vector<engine::RefPtr<engine::FiniteTimeAction>> steps{engine::MoveTo::create(kSpringBackSeconds, target)};
    if (thenStop) steps.push_back(engine::CallFunc::create([this] { onStop(); }));
    runAction(engine::Sequence::create(std::move(steps)));
}

void MyListView::move(float dt) {
    const float startY = getPositionY();
    setPosition(getPositionX(), startY + speed * dt);
    const int whole = wholeSpeed(speed);
    speed = whole > kSpeedDropPerFrame ? speed * static_cast<float>(whole - kSpeedDropPerFrame) / static_cast<float>(whole)
                                       : 0.f;
    if (wholeSpeed(speed) > kSlowestFling && startY >= homePosition.y && startY <= getEndY()) return;
    unschedule(&MyListView::move);
    if (startY < homePosition.y)
        springBack(Overscroll::PastStart, false);
    else if (startY > getEndY())
        springBack(Overscroll::PastEnd, false);
}

void MyListView::onStop() { overscroll = Overscroll::InRange; }

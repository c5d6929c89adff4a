// The scrolling list: its layout in both kinds, its touch area, and its scrolling driven by
// scripted touches frame by frame (drag, spring-back, fling and its decay, freezing).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/TouchDispatcher.h"
#include "engine/director/Director.h"
#include "engine/nodes/MenuItem.h"
#include "ground/StringTable.h"
#include "support/GameTestFixture.h"
#include "ui/BaseLayer.h"
#include "ui/DropSprite.h"
#include "ui/ListType.h"
#include "ui/MyListAdapter.h"
#include "ui/MyListAdapter2.h"
#include "ui/MyListView.h"

using engine::RefPtr;
using engine::Vec2;
using Overscroll = MyListView::Overscroll;

namespace {

// A screen that records what its list reports.
class ListScreen : public BaseLayer {
public:
    static RefPtr<ListScreen> create() {
        RefPtr<ListScreen> layer = engine::makeRef<ListScreen>();
        return layer->init() ? layer : nullptr;
    }
    using BaseLayer::itemClickCallback;
    void itemClickCallback(int index) override { clicked.push_back(index); }
    void loadmoreCallback() override { ++loadMores; }

    std::vector<int> clicked;
    int loadMores = 0;

protected:
    friend struct engine::RefFactory;
    ListScreen() = default;
};

StringTable rankRows(int count) {
    StringTable rows;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i + 1);
        rows.push_back({"id" + n, "player" + n, std::to_string(1000 - i), n, "0"});
    }
    return rows;
}

StringTable friendRows(int count) {
    StringTable rows;
    // Avatar addresses that fail at once: nothing listens on the port.
    for (int i = 0; i < count; ++i)
        rows.push_back({"id", "uid", "friend", "http://127.0.0.1:9/avatar?id=" + std::to_string(i), "3", "7"});
    return rows;
}

constexpr Vec2 kRankHome{300, 322};
constexpr Vec2 kFriendHome{70, 310};
constexpr float kRankTop = 140, kRankBottom = 30;
// Rank rows are 40 high, counted 42 each in the content height.
constexpr float kRankPitch = 42;

}  // namespace

class ListViewTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        screen = ListScreen::create();
        ASSERT_TRUE(screen);
        runLayer(screen);
    }
    // A rank table of `count` rows on the screen at its home position.
    RefPtr<MyListView> addRankList(int count) {
        RefPtr<MyListView> list = MyListView::create(TABLE_RANK, 0, rankRows(count), kRankTop, kRankBottom);
        if (!list) return nullptr;
        list->setInitPos(kRankHome);
        screen->addChild(list, BaseLayer::kListZ);
        return list;
    }
    // Down at `from`, then one move per step, each `dy` points up (negative: down), without
    // frames in between; the finger stays down.
    void dragSteps(Vec2 from, const std::vector<float>& steps) {
        press(from);
        Vec2 at = from;
        for (float dy : steps) {
            at.y += dy;
            move(at);
        }
        lastPoint = at;
    }
    void lift() { release(lastPoint); }

    RefPtr<ListScreen> screen;
    Vec2 lastPoint;
};

// --- layout ---------------------------------------------------------------------------

TEST_F(ListViewTest, TableLayoutStacksRowsAtXZeroAndCountsTwoExtraPointsARow) {
    RefPtr<MyListView> list = MyListView::create(TABLE_RANK, 5, true, rankRows(3), kRankTop, kRankBottom);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->getRowSize(), engine::Size(300, 40));
    EXPECT_FLOAT_EQ(list->getCenterX(), 120);
    EXPECT_EQ(list->getListSize(), engine::Size(300, 3 * (40 + 5 + 2)));
    std::vector<Vec2> positions;
    for (const auto& child : list->getChildren())
        if (dynamic_cast<MyListAdapter2*>(child.get())) positions.push_back(child->getPosition());
    EXPECT_EQ(positions, (std::vector<Vec2>{{0, 0}, {0, -45}, {0, -90}}));
    EXPECT_EQ(list->getLoadMoreMenu()->getParent(), nullptr) << "a table showed the load-more entry";
}

TEST_F(ListViewTest, ListLayoutCountsTheLoadMoreEntryWhetherShownOrNot) {
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        RefPtr<MyListView> list = MyListView::create(LIST_FRIENDS, 10, shown, friendRows(2), kRankTop, 0);
        ASSERT_TRUE(list);
        const engine::Size row = list->getRowSize();
        EXPECT_NEAR(row.width, 780 * 0.83f, 1e-3f);
        EXPECT_NEAR(row.height, 96 * 0.83f, 1e-3f);
        EXPECT_NEAR(list->getListSize().height, 2 * (row.height + 10) + 60 * 0.83f, 1e-3f);
        std::vector<Vec2> positions;
        for (const auto& child : list->getChildren())
            if (dynamic_cast<MyListAdapter*>(child.get())) positions.push_back(child->getPosition());
        ASSERT_EQ(positions.size(), 2u);
        EXPECT_EQ(positions[0], Vec2(25, 0));
        EXPECT_NEAR(positions[1].y, -(row.height + 10), 1e-3f);
        engine::Menu* menu = list->getLoadMoreMenu();
        EXPECT_EQ(menu->getParent() == list.get(), shown);
        ASSERT_EQ(menu->getChildrenCount(), 1u);
        const Vec2 entry = menu->getChildren().front()->getPosition();
        EXPECT_NEAR(entry.x, list->getCenterX() - 20, 1e-3f);
        EXPECT_NEAR(entry.y, -2 * (row.height + 10), 1e-3f);
    }
}

TEST_F(ListViewTest, EmptyTablesAndUnknownKindsBuildNoRows) {
    RefPtr<MyListView> table = MyListView::create(TABLE_RANK, 0, {}, kRankTop, kRankBottom);
    RefPtr<MyListView> list = MyListView::create(LIST_INVITE, 10, true, {}, kRankTop, 0);
    RefPtr<MyListView> unknown = MyListView::create(7, 10, true, rankRows(3), kRankTop, 0);
    ASSERT_TRUE(table && list && unknown);
    EXPECT_EQ(table->getListSize(), engine::Size(0, 0));
    EXPECT_EQ(table->getChildrenCount(), 0u);
    EXPECT_NEAR(list->getListSize().height, 60 * 0.83f, 1e-3f);
    ASSERT_EQ(list->getChildrenCount(), 1u) << "only the load-more menu";
    EXPECT_EQ(list->getLoadMoreMenu()->getChildren().front()->getPosition(), Vec2(-20, 0));
    EXPECT_EQ(unknown->getChildrenCount(), 0u);
    EXPECT_EQ(unknown->getRowCount(), 3);

    // The empty table's touch area is the 90 x 55 strip left of and above its origin.
    table->setInitPos(kRankHome);
    screen->addChild(table, BaseLayer::kListZ);
    dragSteps({kRankHome.x - 45, kRankHome.y + 20}, {10, 30});
    EXPECT_FLOAT_EQ(table->getPositionY(), kRankHome.y + 40) << "the drag was not claimed";
    lift();
    EXPECT_FALSE(table->isFlinging());
    advance(0.5f);
    EXPECT_EQ(table->getPosition(), kRankHome);
}

TEST_F(ListViewTest, TouchAreaReachesLeftOfTheRowsAndAboveTheFirst) {
    RefPtr<MyListView> list = addRankList(10);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rect(), engine::Rect(-90, -420, 390, 475));
    // World: x 210 to 600, y -98 to 377.
    struct Case { Vec2 at; bool claimed; };
    const Case cases[] = {{{211, 376}, true}, {{209, 300}, false}, {{599, 0}, true},
                          {{601, 300}, false}, {{300, 378}, false}, {{300, -97}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        press(c.at);
        move({c.at.x, c.at.y + 2});
        EXPECT_FLOAT_EQ(list->getPositionY(), c.claimed ? kRankHome.y + 2 : kRankHome.y);
        release({c.at.x, c.at.y + 2});
        list->stopAllActions();
        list->setPosition(kRankHome);
    }
}

// --- dragging and springing back ------------------------------------------------------

TEST_F(ListViewTest, DragFollowsTheFingerAndSpringsBackFromPastTheHome) {
    RefPtr<MyListView> list = addRankList(20);  // 840 high over a visible 310: tall
    ASSERT_TRUE(list && list->isTallerThanScreen());
    dragSteps({300, 300}, {30, 20, -10});
    EXPECT_FLOAT_EQ(list->getPositionY(), kRankHome.y + 40);
    EXPECT_EQ(list->getOverscroll(), Overscroll::InRange);
    lift();

    // A last step of 3 points that crosses the home position: no fling, but past the start.
    list->setPosition(kRankHome);
    dragSteps({300, 300}, {-3});
    EXPECT_EQ(list->getOverscroll(), Overscroll::PastStart);
    lift();
    EXPECT_FALSE(list->isFlinging());
    advance(0.25f);
    EXPECT_GT(list->getPositionY(), kRankHome.y - 3);
    EXPECT_LT(list->getPositionY(), kRankHome.y);
    advance(0.25f);
    EXPECT_EQ(list->getPosition(), kRankHome) << "the list was left past its home position";
    EXPECT_EQ(list->getOverscroll(), Overscroll::InRange);
}

TEST_F(ListViewTest, DragBackIntoRangeFromPastTheHomeStaysWhereItIsLeft) {
    RefPtr<MyListView> list = addRankList(20);
    ASSERT_TRUE(list);
    dragSteps({300, 300}, {-3, 4});
    EXPECT_FLOAT_EQ(list->getPositionY(), kRankHome.y + 1);
    EXPECT_EQ(list->getOverscroll(), Overscroll::InRange);
    lift();
    advance(0.5f);
    EXPECT_FLOAT_EQ(list->getPositionY(), kRankHome.y + 1) << "an in-range list sprang home";
}

TEST_F(ListViewTest, DragPastTheEndOfATallListSpringsBackToTheEndPosition) {
    RefPtr<MyListView> list = addRankList(20);
    ASSERT_TRUE(list);
    const float end = kRankBottom + 20 * kRankPitch;
    EXPECT_FLOAT_EQ(list->getEndY(), end);
    list->setPosition(kRankHome.x, end - 2);
    dragSteps({300, 300}, {3});
    EXPECT_EQ(list->getOverscroll(), Overscroll::PastEnd);
    lift();
    advance(0.5f);
    EXPECT_EQ(list->getPosition(), Vec2(kRankHome.x, end));
}

TEST_F(ListViewTest, ListNotTallerThanTheScreenNeverFlingsAndReturnsHome) {
    RefPtr<MyListView> list = addRankList(5);  // 210 high, end 240 below the home 322
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->isTallerThanScreen());
    for (float step : {-30.f, 40.f}) {
        SCOPED_TRACE(step);
        dragSteps({300, 300}, {step / 2, step / 2});
        EXPECT_EQ(list->getOverscroll(), Overscroll::PastStart);
        lift();
        EXPECT_FALSE(list->isFlinging());
        advance(0.5f);
        EXPECT_EQ(list->getPosition(), kRankHome);
        advance(0.5f);
        EXPECT_EQ(list->getPosition(), kRankHome);
    }
}

// --- fling ----------------------------------------------------------------------------

TEST_F(ListViewTest, ReleaseFlingsOnlyAfterALastStepOfMoreThanFourPoints) {
    RefPtr<MyListView> list = addRankList(20);
    ASSERT_TRUE(list);
    dragSteps({300, 200}, {20, 4});
    lift();
    EXPECT_FALSE(list->isFlinging());
    EXPECT_FLOAT_EQ(list->getLastDelta(), 0);
    frames(5);
    EXPECT_FLOAT_EQ(list->getPositionY(), kRankHome.y + 24);

    dragSteps({300, 200}, {-4});
    lift();
    EXPECT_FALSE(list->isFlinging());
}

TEST_F(ListViewTest, FlingAtFiftyTimesTheLastStepDropsFiveAFrameAndStopsAfter45Frames) {
    RefPtr<MyListView> list = addRankList(20);
    ASSERT_TRUE(list);
    dragSteps({300, 200}, {20, 4.5f});
    const float released = list->getPositionY();
    lift();
    ASSERT_TRUE(list->isFlinging());
    EXPECT_FLOAT_EQ(list->getSpeed(), 225);
    frames(1);
    EXPECT_FLOAT_EQ(list->getSpeed(), 220);
    EXPECT_NEAR(list->getPositionY(), released + 225.f / 60, 1e-3f);
    frames(43);
    EXPECT_TRUE(list->isFlinging());
    EXPECT_FLOAT_EQ(list->getSpeed(), 5);
    frames(1);
    EXPECT_FALSE(list->isFlinging());
    EXPECT_FLOAT_EQ(list->getSpeed(), 0) << "the fling reversed or ran on below 5";
    // 225 + 220 + ... + 5 points per second, a 60th of a second each.
    const float travelled = 5.f * (45 * 46 / 2) / 60;
    EXPECT_NEAR(list->getPositionY(), released + travelled, 1e-2f);
    frames(10);
    EXPECT_NEAR(list->getPositionY(), released + travelled, 1e-2f);
}

TEST_F(ListViewTest, FlingPastTheEndSpringsBackToTheEndPosition) {
    RefPtr<MyListView> list = addRankList(20);
    ASSERT_TRUE(list);
    const float end = list->getEndY();
    list->setPosition(kRankHome.x, end - 30);
    dragSteps({300, 200}, {10, 10});  // 500 points per second, about 2500 points of travel
    lift();
    advance(1.f);
    EXPECT_FALSE(list->isFlinging());
    advance(0.5f);
    EXPECT_EQ(list->getPosition(), Vec2(kRankHome.x, end));
}

TEST_F(ListViewTest, PressDuringAFlingOrASpringBackFreezesTheList) {
    RefPtr<MyListView> list = addRankList(20);
    ASSERT_TRUE(list);
    dragSteps({300, 200}, {10, 10});
    lift();
    frames(5);
    ASSERT_TRUE(list->isFlinging());
    press({300, 200});
    const float frozen = list->getPositionY();
    EXPECT_FALSE(list->isFlinging());
    frames(30);
    EXPECT_FLOAT_EQ(list->getPositionY(), frozen);
    release({300, 200});

    list->setPosition(kRankHome);
    dragSteps({300, 200}, {-2, -2});
    lift();
    frames(10);
    const float halfway = list->getPositionY();
    ASSERT_LT(halfway, kRankHome.y);
    press({300, 200});
    frames(40);
    EXPECT_FLOAT_EQ(list->getPositionY(), halfway) << "the spring-back ran on under the finger";
    release({300, 200});
}

TEST_F(ListViewTest, DisabledOrHiddenListLetsTouchesThroughToHandlersBelow) {
    int clicks = 0;
    RefPtr<DropSprite> below = DropSprite::create("btn_ok.png", [&clicks](engine::Ref*) { ++clicks; });
    ASSERT_TRUE(below);
    below->setPosition(300, 300);
    screen->addChild(below);
    RefPtr<MyListView> list = addRankList(20);
    ASSERT_TRUE(list);
    tap({300, 300});
    EXPECT_EQ(clicks, 0) << "the list registered later did not take the touch first";
    list->setEnabled(false);
    tap({300, 300});
    EXPECT_EQ(clicks, 1);
    dragSteps({300, 300}, {10, 10});
    lift();
    EXPECT_EQ(list->getPosition(), kRankHome);
    EXPECT_FALSE(list->isFlinging());

    list->setEnabled(true);
    list->setVisible(false);
    tap({300, 300});
    EXPECT_EQ(clicks, 2) << "a hidden list took the touch";
}

// --- forwarded taps -------------------------------------------------------------------

TEST_F(ListViewTest, RowButtonsReportTheirOwnIndexWhateverTheScroll) {
    RefPtr<MyListView> list = MyListView::create(LIST_FRIENDS, 10, true, friendRows(8), kRankTop, 0);
    ASSERT_TRUE(list);
    list->setInitPos(kFriendHome);
    screen->addChild(list, BaseLayer::kListZ);
    const float pitch = list->getRowSize().height + 10;
    // The button sits at x 560 in its row, the row at x 25 in the list.
    tap({kFriendHome.x + 25 + 560, kFriendHome.y - pitch});
    dragSteps({300, 200}, {pitch, 0});
    lift();
    ASSERT_NEAR(list->getPositionY(), kFriendHome.y + pitch, 1e-3f);
    tap({kFriendHome.x + 25 + 560, kFriendHome.y - pitch});
    EXPECT_EQ(screen->clicked, (std::vector<int>{1, 2}));
}

TEST_F(ListViewTest, ADragCannotStartOnARowsAvatar) {
    RefPtr<MyListView> list = MyListView::create(LIST_FRIENDS, 10, true, friendRows(8), kRankTop, 0);
    ASSERT_TRUE(list);
    list->setInitPos(kFriendHome);
    screen->addChild(list, BaseLayer::kListZ);
    // The avatar sits at x 50 in its row, the row at x 25 in the list.
    dragSteps({kFriendHome.x + 25 + 50, kFriendHome.y}, {20, 20});
    lift();
    EXPECT_EQ(list->getPosition(), kFriendHome);
    dragSteps({kFriendHome.x + 25 + 300, kFriendHome.y}, {20, 2});
    lift();
    EXPECT_FLOAT_EQ(list->getPositionY(), kFriendHome.y + 22);
}

TEST_F(ListViewTest, ItemCallbackForwardsOnlyThePlayerListKindsAndLoadMoreReports) {
    RefPtr<MyListView> list = MyListView::create(LIST_INVITE, 10, true, friendRows(1), kRankTop, 0);
    ASSERT_TRUE(list);
    list->setInitPos(kFriendHome);
    screen->addChild(list, BaseLayer::kListZ);
    for (int kind : {0, 1, 2, 3, 4, -1, 5}) list->itemCallback(10 + kind, kind);
    EXPECT_EQ(screen->clicked, (std::vector<int>{10, 11, 12}));

    const Vec2 entry = list->getLoadMoreMenu()->getChildren().front()->getPosition();
    tap({kFriendHome.x + entry.x, kFriendHome.y + entry.y});
    EXPECT_EQ(screen->loadMores, 1);
}

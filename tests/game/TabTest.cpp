// The two-tab switch: its look at construction, what a press shows, and which releases
// select a tab and report it.

#include <gtest/gtest.h>

#include <vector>

#include "support/GameTestFixture.h"
#include "ui/BaseLayer.h"
#include "ui/MyTab.h"
#include "ui/MyTabItem.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

class TabScreen : public BaseLayer {
public:
    static RefPtr<TabScreen> create() {
        RefPtr<TabScreen> layer = engine::makeRef<TabScreen>();
        return layer->init() ? layer : nullptr;
    }
    using BaseLayer::tabCallback;
    void tabCallback(int index) override { tabs.push_back(index); }
    std::vector<int> tabs;

protected:
    friend struct engine::RefFactory;
    TabScreen() = default;
};

// Tab pictures are 110 x 140; the tab stands at (700, 190) with its items 60 points away.
constexpr Vec2 kTabAt{700, 190};
constexpr Vec2 kOnFirst{700, 300};
constexpr Vec2 kOnSecond{700, 80};
constexpr Vec2 kOutside{400, 240};

}  // namespace

class TabTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        screen = TabScreen::create();
        ASSERT_TRUE(screen);
        runLayer(screen);
    }
    RefPtr<MyTab> addTab(bool reselect) {
        RefPtr<MyTab> tab = MyTab::create("tab_rank_today.png", "tab_rank_total.png", 60, reselect);
        if (!tab) return nullptr;
        tab->setPosition(kTabAt);
        screen->addChild(tab, 400);
        return tab;
    }
    // The look says tab `number` is in front: white, higher z-order, drawn last.
    static void expectFront(const MyTab& tab, int number) {
        MyTabItem* front = number == 1 ? tab.getFirstItem() : tab.getSecondItem();
        MyTabItem* back = number == 1 ? tab.getSecondItem() : tab.getFirstItem();
        EXPECT_EQ(front->getInnerSprite()->getColor(), (engine::Color3B{255, 255, 255}));
        EXPECT_EQ(back->getInnerSprite()->getColor(), (engine::Color3B{128, 128, 128}));
        EXPECT_EQ(front->getZOrder(), 2);
        EXPECT_EQ(back->getZOrder(), 1);
        EXPECT_EQ(tab.getChildren().back().get(), front) << "the front tab is not drawn last";
    }
    RefPtr<TabScreen> screen;
};

TEST_F(TabTest, FirstTabStartsSelectedAboveTheSecond) {
    RefPtr<MyTab> tab = addTab(false);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->getFirstItem()->getPosition(), Vec2(0, 60));
    EXPECT_EQ(tab->getSecondItem()->getPosition(), Vec2(0, -60));
    EXPECT_EQ(tab->getFirstItem()->rect(), engine::Rect(-55, -70, 110, 140));
    EXPECT_EQ(tab->getSelected(), 1);
    expectFront(*tab, 1);
}

TEST_F(TabTest, PressAndReleaseOnTheOtherTabSelectsItAndReports) {
    RefPtr<MyTab> tab = addTab(false);
    ASSERT_TRUE(tab);
    press(kOnSecond);
    expectFront(*tab, 2);  // the press shows the new look at once
    EXPECT_TRUE(screen->tabs.empty());
    release(kOnSecond);
    EXPECT_EQ(screen->tabs, std::vector<int>{2});
    EXPECT_EQ(tab->getSelected(), 2);
    expectFront(*tab, 2);

    tap(kOnFirst);
    EXPECT_EQ(screen->tabs, (std::vector<int>{2, 1}));
    EXPECT_EQ(tab->getSelected(), 1);
    expectFront(*tab, 1);
}

TEST_F(TabTest, TapOnTheSelectedTabDoesNothingUnlessReselectIsOn) {
    for (bool reselect : {false, true}) {
        SCOPED_TRACE(reselect);
        screen->tabs.clear();
        RefPtr<MyTab> tab = addTab(reselect);
        ASSERT_TRUE(tab);
        tap(kOnFirst);
        tap(kOnFirst);
        EXPECT_EQ(screen->tabs, reselect ? (std::vector<int>{1, 1}) : std::vector<int>{});
        EXPECT_EQ(tab->getSelected(), 1);
        expectFront(*tab, 1);
        tab->removeFromParent();
    }
}

TEST_F(TabTest, ReleaseOutsideThePressedTabRestoresTheSelectedLook) {
    RefPtr<MyTab> tab = addTab(false);
    ASSERT_TRUE(tab);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const int selected = tab->getSelected();
        const Vec2 other = selected == 1 ? kOnSecond : kOnFirst;
        press(other);
        expectFront(*tab, 3 - selected);
        move(kOutside);
        release(kOutside);
        EXPECT_TRUE(screen->tabs.empty());
        EXPECT_EQ(tab->getSelected(), selected);
        expectFront(*tab, selected);
        press(other);
        cancel(other);
        expectFront(*tab, selected);
        tap(other);  // and then select it for the next round
        screen->tabs.clear();
    }
}

TEST_F(TabTest, DisabledOrHiddenTabRefusesTouches) {
    RefPtr<MyTab> tab = addTab(false);
    ASSERT_TRUE(tab);
    tab->setEnabled(false);
    press(kOnSecond);
    expectFront(*tab, 1);
    release(kOnSecond);
    tab->setEnabled(true);
    screen->setVisible(false);
    tap(kOnSecond);
    EXPECT_TRUE(screen->tabs.empty());
    expectFront(*tab, 1);
    screen->setVisible(true);
    tap(kOutside);
    tap(kOnSecond);
    EXPECT_EQ(screen->tabs, std::vector<int>{2});
}

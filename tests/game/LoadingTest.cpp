// The loading indicator: its parts, turning while shown, and following a download in
// percentage mode.

#include <gtest/gtest.h>

#include "net/DownloadBean.h"
#include "net/NetDatas.h"
#include "engine/nodes/LabelAtlas.h"
#include "support/GameTestFixture.h"
#include "tests/game/RecordingLayer.h"
#include "ui/Loading.h"

using engine::RefPtr;

class LoadingTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        screen = RecordingLayer::create();
        ASSERT_TRUE(screen);
        runLayer(screen);
        loading = Loading::create("loading_circle.png", "loading_bg.png", true);
        ASSERT_TRUE(loading);
        screen->addChild(loading, 600);
    }
    [[nodiscard]] std::string counterText() const { return loading->getCounter()->getString(); }

    RefPtr<RecordingLayer> screen;
    RefPtr<Loading> loading;
    DownloadBean* bean = DownloadBean::shareBean();
};

TEST_F(LoadingTest, StartsHiddenWithShadePanelAndCircleOnTopAndTheCounter) {
    EXPECT_FALSE(loading->isVisible());
    const auto& parts = loading->getChildren();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[2].get(), loading->getCircle()) << "the circle is drawn over shade and panel";
    EXPECT_FLOAT_EQ(parts[0]->getScale(), 1.f);
    EXPECT_FLOAT_EQ(parts[1]->getScale(), 0.35f);
    EXPECT_FLOAT_EQ(loading->getCircle()->getScale(), 0.35f);
    ASSERT_NE(loading->getCounter(), nullptr);
    EXPECT_EQ(counterText(), "0:");
    EXPECT_EQ(loading->getCounter()->getPosition(), engine::Vec2(-25, -10));

    RefPtr<Loading> plain = Loading::create("loading_circle.png", "loading_bg.png", false);
    EXPECT_EQ(plain->getCounter(), nullptr);
    EXPECT_EQ(plain->getChildrenCount(), 3u);
}

TEST_F(LoadingTest, TurnsAtOneRoundASecondWhileShownAndStopsWhenHidden) {
    bean->percent = DownloadBean::kUnknownPercent;
    loading->show();
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(counterText(), "0");
    advance(0.5f);
    EXPECT_NEAR(loading->getCircle()->getRotation(), 180.f, 0.5f);

    loading->hide();
    EXPECT_FALSE(loading->isVisible());
    EXPECT_EQ(loading->getElapsed(), 0.f);
    const float rotation = loading->getCircle()->getRotation();
    advance(0.5f);
    EXPECT_EQ(loading->getCircle()->getRotation(), rotation);

    loading->show();
    advance(0.25f);
    EXPECT_NEAR(loading->getCircle()->getRotation(), 90.f, 0.5f) << "turning starts again from 0";
}

TEST_F(LoadingTest, FinishedDownloadHidesTheIndicatorAndReportsExactlyOnce) {
    NetDatas::currState = NetDatas::kDownloadRunning;
    bean->percent = 40;
    loading->show();
    frames(1);
    EXPECT_EQ(counterText(), "40:");

    bean->percent = 100;
    frames(3);
    EXPECT_EQ(counterText(), "100:");
    EXPECT_EQ(screen->downloads, 0) << "reported before the download thread ended";
    EXPECT_TRUE(loading->isVisible());

    NetDatas::currState = NetDatas::kDownloadEnded;
    frames(10);
    EXPECT_EQ(screen->downloads, 1);
    EXPECT_FALSE(loading->isVisible());
    EXPECT_EQ(logCount("100percent,loading hide self"), 1);
}

TEST_F(LoadingTest, AFailedTransferIsReportedEveryFrameUntilTheResultIsReset) {
    bean->percent = 30;
    NetDatas::currState = NetDatas::kDownloadRunning;
    loading->show();
    frames(2);
    NetDatas::retValue = 28;  // the transfer library's time-out code
    frames(5);
    EXPECT_EQ(screen->downloads, 5);
    EXPECT_TRUE(loading->isVisible());

    NetDatas::retValue = 0;
    frames(5);
    EXPECT_EQ(screen->downloads, 5);
}

TEST_F(LoadingTest, UnknownPercentShowsNoNumberAndKeepsTurning) {
    bean->percent = DownloadBean::kUnknownPercent;
    NetDatas::currState = NetDatas::kDownloadEnded;
    loading->show();
    advance(1.f);
    EXPECT_EQ(counterText(), "0") << "the counter showed the unknown percent";
    EXPECT_EQ(screen->downloads, 0);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_GT(loading->getElapsed(), 0.9f);
}

TEST_F(LoadingTest, MissingPicturesLeaveEmptyPartsThatStillTurn) {
    RefPtr<Loading> bare = Loading::create("no_circle.png", "no_panel.png", false);
    ASSERT_TRUE(bare);
    screen->addChild(bare);
    bare->show();
    advance(0.5f);
    EXPECT_NEAR(bare->getCircle()->getRotation(), 180.f, 0.5f);
}

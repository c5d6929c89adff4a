// The song carousel driven by scripted touches: clicks and scrolls by travel, flings and
// their decay, the limits, the arc, the snap to the centre line and the not-downloaded mark.
// Expected positions are computed here from the carousel's geometry, to a tenth of a point.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "screens/SongItem.h"
#include "screens/SongList.h"
#include "support/GameTestFixture.h"
#include "ui/Pictures.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

constexpr float kTenth = 0.1f;
constexpr Vec2 kListStart{730.f, 300.f};
constexpr float kCentre = 240.f;
// A point of the screen where no song lies: touches there go to the list itself.
constexpr float kBesideX = 100.f;

float pitch() { return 0.83f * pictureSize("bg_song_list.png").height + 10.f; }

// The carousel's x of an item whose centre is at screen height d.
float arcX(float d) { return d >= kCentre ? -200.f * (1.f - (d - kCentre) / kCentre) : -200.f * d / kCentre; }

std::vector<std::string> songRow(int i, const std::string& kind = "5", const std::string& music = "m.mp3") {
    return {std::to_string(i), "song " + std::to_string(i), music, "d.dat", "", "-1", "-1", "-1", "3", "3", "3", kind};
}

class RecordingChooser : public engine::Layer, public SongListParent {
public:
    void standoutItemCallback(int index) override { standouts.push_back(index); }
    void songChooseCallback(int index) override { chosen.push_back(index); }
    std::vector<int> standouts;
    std::vector<int> chosen;

protected:
    friend struct engine::RefFactory;
    RecordingChooser() = default;
};

}  // namespace

class SongListTest : public GameTestFixture {
protected:
    SongList* build(int count) {
        StringTable rows;
        for (int i = 0; i < count; ++i) rows.push_back(songRow(i));
        return build(rows);
    }
    SongList* build(const StringTable& rows) {
        chooser = engine::makeRef<RecordingChooser>();
        list = SongList::create(rows);
        chooser->addChild(list, 400);
        list->mySetPosition(kListStart);
        runLayer(chooser);
        return list.get();
    }
    [[nodiscard]] float listY() const { return list->getPositionY(); }
    // A point inside item i, on its centre height, where the item stands now.
    [[nodiscard]] Vec2 onItem(int i) const {
        const float d = listY() - static_cast<float>(i) * pitch();
        return {kListStart.x + arcX(d) - 50.f + 40.f, d};
    }
    // Press beside the songs, moves by each step, release at the last point.
    void dragBeside(std::initializer_list<float> steps, float fromY = 200.f) {
        Vec2 at{kBesideX, fromY};
        press(at);
        for (const float step : steps) {
            at.y += step;
            move(at);
        }
        release(at);
    }

    RefPtr<RecordingChooser> chooser;
    RefPtr<SongList> list;
};

TEST_F(SongListTest, ItemsStandOnTheArcAndTheSongOnTheCentreLineStandsOut) {
    build(5);
    EXPECT_NEAR(list->getPitch(), 76.4f, kTenth);
    // The row on the centre line (200 points left of the list at x 730) reaches the window's edge.
    const auto* first = dynamic_cast<SongItem*>(list->getItem(0));
    EXPECT_GE(730.f - 200.f + SongItem::kBackgroundX + first->getSize().width, 800.f);
    for (int i = 0; i < 5; ++i) {
        const float d = kListStart.y - static_cast<float>(i) * pitch();
        EXPECT_NEAR(list->getItem(i)->getPositionX(), arcX(d), kTenth) << i;
        EXPECT_NEAR(list->getItem(i)->getPositionY(), -static_cast<float>(i) * pitch(), kTenth) << i;
    }
    // Only item 1 (16.4 points below the line) lies within half an item of it.
    EXPECT_EQ(chooser->standouts, std::vector<int>{1});
}

TEST_F(SongListTest, TravelOfNineClicksTenDoesNothingElevenScrolls) {
    struct Case { float travel; bool click; float listAfterMove; };
    for (const Case c : {Case{9.f, true, 300.f}, Case{10.f, false, 300.f}, Case{11.f, false, 311.f}}) {
        SCOPED_TRACE(c.travel);
        build(10);
        const Vec2 at = onItem(2);
        press(at);
        move({at.x, at.y + c.travel});
        EXPECT_NEAR(listY(), c.listAfterMove, kTenth);
        const int callsBefore = logCount("call 2");
        release({at.x, at.y + c.travel});
        EXPECT_EQ(logCount("call 2") - callsBefore, c.click ? 1 : 0);
        EXPECT_EQ(list->getSelected(), c.click ? 2 : -1);
        EXPECT_EQ(list->isFlinging(), c.travel == 11.f) << "a last step of 11 flings";
        advance(0.25f);
        if (c.click) {
            EXPECT_NEAR(listY(), kCentre + 2.f * pitch(), kTenth) << "snapped to the centre line";
        } else if (c.travel == 10.f) {
            EXPECT_NEAR(listY(), 300.f, kTenth);
        }
    }
}

TEST_F(SongListTest, ALastStepOfFourStartsNoFlingFiveFlingsAtOneHundredTwentyFive) {
    build(10);
    dragBeside({20.f, 4.f});
    EXPECT_FALSE(list->isFlinging());
    advance(0.5f);
    EXPECT_NEAR(listY(), 324.f, kTenth);

    dragBeside({20.f, 5.f});
    ASSERT_TRUE(list->isFlinging());
    EXPECT_NEAR(list->getSpeed(), 125.f, kTenth);
    // Whole speeds drop by one a frame: 125, 124, ... 2 points per second, one frame each.
    float travel = 0.f;
    for (int speed = 125; speed >= 2; --speed) travel += static_cast<float>(speed) / 60.f;
    frames(123);
    EXPECT_TRUE(list->isFlinging()) << "124 frames of fling";
    frames(1);
    EXPECT_FALSE(list->isFlinging());
    EXPECT_NEAR(listY(), 349.f + travel, kTenth);
}

TEST_F(SongListTest, ASlightlyFasterFlickTravelsSlightlyFarther) {
    build(10);
    dragBeside({20.f, 5.f});
    advance(5.f);
    const float at125 = listY() - 325.f;
    build(10);
    dragBeside({20.f, 5.1f});
    EXPECT_NEAR(list->getSpeed(), 127.5f, kTenth);
    int flingFrames = 0;
    while (list->isFlinging() && flingFrames < 1000) {
        frames(1);
        ++flingFrames;
    }
    const float at127 = listY() - 325.1f;
    EXPECT_GE(flingFrames, 124);
    EXPECT_GT(at127, at125);
    EXPECT_LT(at127, at125 + 5.f);
}

TEST_F(SongListTest, APressDuringAFlingStopsItAtOnceAndCanClick) {
    build(10);
    dragBeside({20.f, 6.f});
    ASSERT_TRUE(list->isFlinging());
    advance(0.2f);
    const float stoppedAt = listY();
    const Vec2 at = onItem(3);
    press(at);
    EXPECT_FALSE(list->isFlinging());
    advance(0.5f);
    EXPECT_NEAR(listY(), stoppedAt, kTenth);
    release({at.x, at.y + 4.f});
    EXPECT_EQ(list->getSelected(), 3) << "released within 9 points: a click";
}

TEST_F(SongListTest, DragsHoldTheListHalfAPointPastEitherLimit) {
    build(10);
    const float lowest = kListStart.y - pitch() - 0.5f;
    const float highest = 12.f * pitch() + 0.5f;
    Vec2 at{kBesideX, 240.f};
    press(at);
    for (int i = 0; i < 40; ++i) {
        at.y += 40.f;
        move(at);
        ASSERT_LE(listY(), highest + 0.01f);
    }
    EXPECT_NEAR(listY(), highest, kTenth);
    for (int i = 0; i < 80; ++i) {
        at.y -= 40.f;
        move(at);
        ASSERT_GE(listY(), lowest - 0.01f);
    }
    EXPECT_NEAR(listY(), lowest, kTenth);
    release(at);
    advance(3.f);
    EXPECT_NEAR(listY(), lowest, kTenth) << "a fling into the limit stays on it";
}

TEST_F(SongListTest, AShortListMovesWithoutAJumpAndReachesItsSongAtTheCentre) {
    build(1);
    Vec2 at{kBesideX, 300.f};
    press(at);
    at.y -= 20.f;
    move(at);
    EXPECT_NEAR(listY(), 280.f, kTenth) << "the first step moves by the finger's step";
    at.y -= 40.f;
    move(at);
    EXPECT_NEAR(listY(), kCentre, kTenth);
    EXPECT_EQ(chooser->standouts.back(), 0);
    at.y += 80.f;
    move(at);
    EXPECT_NEAR(listY(), 300.5f, kTenth) << "held just above the start";
    release(at);
    build(0);
    dragBeside({-30.f, -30.f});
    EXPECT_NEAR(listY(), 240.f, kTenth);
}

TEST_F(SongListTest, APressDuringTheSnapStopsItAndAFlingBegunThenIsNotEndedByIt) {
    build(10);
    tap(onItem(3));
    advance(0.05f);
    const float pressedAt = listY();
    Vec2 at{kBesideX, 200.f};
    press(at);
    at.y += 15.f;
    move(at);
    advance(0.3f);
    EXPECT_NEAR(listY(), pressedAt + 15.f, kTenth) << "the snap no longer overwrites the drag";
    release(at);
    ASSERT_TRUE(list->isFlinging());
    advance(0.25f);
    EXPECT_TRUE(list->isFlinging()) << "the stopped snap's end does not stop the fling";
}

TEST_F(SongListTest, AClickAfterAScrollLeavesNoStepToFlingTheNextTap) {
    build(10);
    const Vec2 at = onItem(2);
    press(at);
    move({at.x, at.y + 20.f});
    move({at.x, at.y + 5.f});
    release({at.x, at.y + 5.f});
    EXPECT_EQ(list->getSelected(), 2) << "came back within 9 points: a click";
    advance(0.3f);
    tap({kBesideX, 100.f});
    EXPECT_FALSE(list->isFlinging());
    const float restedAt = listY();
    advance(0.5f);
    EXPECT_NEAR(listY(), restedAt, kTenth);
}

TEST_F(SongListTest, TheFirstTapCentresTheSecondChoosesAndADragClearsTheSelection) {
    build(10);
    tap(onItem(2));
    EXPECT_TRUE(chooser->chosen.empty());
    advance(0.3f);
    EXPECT_NEAR(listY(), kCentre + 2.f * pitch(), kTenth);
    EXPECT_EQ(chooser->standouts.back(), 2);
    tap(onItem(2));
    EXPECT_EQ(chooser->chosen, std::vector<int>{2});

    tap(onItem(3));
    EXPECT_EQ(list->getSelected(), 3);
    EXPECT_EQ(chooser->chosen.size(), 1u);
    advance(0.3f);
    dragBeside({2.f});
    EXPECT_EQ(list->getSelected(), -1);
    advance(0.3f);
    tap(onItem(3));
    EXPECT_EQ(chooser->chosen.size(), 1u) << "after a drag the tap centres again";
}

TEST_F(SongListTest, APressEnlargesTheSongUntilRelease) {
    build(3);
    auto* item = dynamic_cast<SongItem*>(list->getItem(1));
    ASSERT_NE(item, nullptr);
    press(onItem(1));
    EXPECT_FLOAT_EQ(item->getBackground()->getScale(), 0.9f);
    EXPECT_FLOAT_EQ(item->getNameLabel()->getScale(), 1.1f);
    release(onItem(1));
    EXPECT_FLOAT_EQ(item->getBackground()->getScale(), 0.83f);
    EXPECT_FLOAT_EQ(item->getNameLabel()->getScale(), 1.f);
}

TEST_F(SongListTest, ALongTitleShrinksToEndBeforeTheWindowsEdgeAndStillGrowsWhenPressed) {
    std::vector<std::string> plain = songRow(0), marked = songRow(1, "0", "absent.mp3");
    plain[1] = marked[1] = "一首名字非常非常长的歌曲一直写到窗口外面";
    build(StringTable{plain, marked, songRow(2)});
    for (int i : {0, 1}) {
        const engine::Label* label = dynamic_cast<SongItem*>(list->getItem(i))->getNameLabel();
        EXPECT_LT(label->getScale(), 1.f) << i;
        EXPECT_NEAR(label->getPositionX() + label->getContentSize().width * label->getScale(), SongItem::kTitleRightX,
                    0.01f) << i;
    }
    auto* item = dynamic_cast<SongItem*>(list->getItem(1));
    const float shrunk = item->getNameLabel()->getScale();
    press(onItem(1));
    EXPECT_FLOAT_EQ(item->getNameLabel()->getScale(), shrunk * 1.1f);
    release(onItem(1));
    EXPECT_FLOAT_EQ(item->getNameLabel()->getScale(), shrunk);
    EXPECT_FLOAT_EQ(dynamic_cast<SongItem*>(list->getItem(2))->getNameLabel()->getScale(), 1.f) << "a short title keeps its size";
}

TEST_F(SongListTest, ADisabledListTakesNoTouch) {
    build(10);
    list->setEnabled(false);
    tap(onItem(2));
    dragBeside({30.f, 30.f});
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_NEAR(listY(), 300.f, kTenth);
}

TEST_F(SongListTest, OnlySongsNotPackagedWhoseMusicIsMissingAreMarked) {
    std::ofstream(cacheDir() + "here.mp3") << "x";
    build(StringTable{songRow(0, "5", "absent.mp3"), songRow(1, "0", "absent.mp3"), songRow(2, "0", "here.mp3"),
                      songRow(3, "5", "here.mp3")});
    const auto item = [&](int i) { return dynamic_cast<SongItem*>(list->getItem(i)); };
    EXPECT_EQ(item(0)->getMark(), nullptr);
    ASSERT_NE(item(1)->getMark(), nullptr);
    EXPECT_FLOAT_EQ(item(1)->getNameLabel()->getPositionX(), 50.f);
    // The mark stands between the note icon (the picture's circle at x 7 to 41, drawn at 0.83
    // from x -50) and the title.
    const engine::Rect mark = item(1)->getMark()->boundingBox();
    EXPECT_GE(mark.getMinX(), -50.f + 41.f * SongItem::kPictureScale) << "clear of the note icon";
    EXPECT_LE(mark.getMaxX(), 50.f) << "clear of the title";
    EXPECT_EQ(item(2)->getMark(), nullptr);
    EXPECT_EQ(item(3)->getMark(), nullptr);
    EXPECT_FLOAT_EQ(item(3)->getNameLabel()->getPositionX(), 0.f);
}

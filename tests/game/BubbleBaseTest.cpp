// The note base: the number an id stands for and the time-on-screen counter.

#include <gtest/gtest.h>

#include "BubbleTestHost.h"
#include "notes/SingleBubble.h"

class BubbleBaseTest : public NoteTest {};

TEST_F(BubbleBaseTest, GetNumberCountsIdsInFives) {
    const struct {
        int id, number;
    } cases[] = {{5, 5}, {6, 1}, {10, 5}, {1, 1}, {9, 4}};
    for (const auto& c : cases) {
        auto note = SingleBubble::create(BubbleRole::ROLE_TAP, c.id, 0, 0, 1);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->getNumber(), c.number) << "id " << c.id;
    }
}

TEST_F(BubbleBaseTest, ScaleTimerCountsTenthsWhileOnScreenAndStopsWhenRead) {
    auto note = SingleBubble::create(BubbleRole::ROLE_SLIDER_START, 1, 0, 0, 5);
    put(note);
    advance(0.05f);
    EXPECT_EQ(note->getScaleTimerValue(), 0.f) << "it counts in steps of 0.1 s";
    advance(1.f);
    EXPECT_NEAR(note->getScaleTimerValue(), 1.0f, 1e-4f);
    const float read = note->stopScaleTimer();
    EXPECT_EQ(read, note->getScaleTimerValue());
    advance(0.5f);
    EXPECT_EQ(note->getScaleTimerValue(), read);
    EXPECT_NEAR(note->scaleTimer(0.25f), read + 0.25f, 1e-6f);
}

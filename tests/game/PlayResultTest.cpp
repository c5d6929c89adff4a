// The result's one text form: written, read back, and anything else refused.

#include <gtest/gtest.h>

#include "play/PlayResult.h"

namespace {

TEST(PlayResult, TheTextFormReadsBackToTheSameResult) {
    const PlayResult results[] = {
        {{330, 3, 1, 1, 1, 1}, true, 4},
        {{0, 0, 12, 3, 3, 3}, false, 12},
        {{2147483647, 999, 0, 0, 0, 0}, true, 1000},
    };
    for (const PlayResult& r : results) {
        const auto back = PlayResult::parse(r.describe());
        ASSERT_TRUE(back) << r.describe();
        EXPECT_EQ(back->record, r.record);
        EXPECT_EQ(back->win, r.win);
        EXPECT_EQ(back->notes, r.notes);
    }
    EXPECT_EQ(results[0].describe(), "score=330 max_combo=3 misses=1 medals=1,1,1 win=1 notes=4");
    EXPECT_EQ(results[0].record.describe(), "score=330 max_combo=3 misses=1 medals=1,1,1") << "the record's part";
}

TEST(PlayResult, OtherTextsAreRefused) {
    for (const char* text : {"", "score=1", "score=330 max_combo=3 misses=1 medals=1,1,1 win=2 notes=4",
                             "score=330 max_combo=3 misses=1 medals=1,1,1 win=1 notes=4 extra",
                             "score=330 max_combo=3 misses=1 medals=1,1 win=1 notes=4"})
        EXPECT_FALSE(PlayResult::parse(text)) << text;
}

}  // namespace

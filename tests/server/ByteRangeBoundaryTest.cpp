// Byte ranges at the file's own size: a last byte past the end is cut to the end, a suffix as
// long as the file (or longer) is the whole file as a range, and a first byte at the size is
// past the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteRange.h"

namespace vonaro::server {
namespace {

TEST(ByteRangeBoundaryTest, RangesMeetingTheFilesSizeAreCutOrRefusedAtIt) {
    struct Case {
        std::string header;
        bool unsatisfiable;
        size_t first;
        size_t last;
    };
    const std::vector<Case> cases = {
        {"bytes=0-0", false, 0, 0},    {"bytes=98-99", false, 98, 99}, {"bytes=98-100", false, 98, 99},
        {"bytes=-99", false, 1, 99},   {"bytes=-100", false, 0, 99},   {"bytes=-101", false, 0, 99},
        {"bytes=99-", false, 99, 99},  {"bytes=100-100", true, 0, 0},
    };
    for (const Case& c : cases) {
        const ByteRange range = ByteRange::parse(c.header, 100);
        EXPECT_FALSE(range.whole) << c.header;
        EXPECT_EQ(range.unsatisfiable, c.unsatisfiable) << c.header;
        if (!c.unsatisfiable) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.last, c.last) << c.header;
        }
    }
}

}  // namespace
}  // namespace vonaro::server

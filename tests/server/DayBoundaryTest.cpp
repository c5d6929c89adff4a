// Today's scores and the server's day: the handler over real storage of each backend with a
// clock the test turns, in process.

#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "AnswerWriter.h"
#include "ApiHandler.h"
#include "PostgresCluster.h"
#include "PostgresStorage.h"
#include "HandlerFixture.h"
#include "ServerFixture.h"
#include "SongCatalogue.h"
#include "SqliteStorage.h"
#include "support/TempFolder.h"

namespace vonaro::server {
namespace {

using servertest::Backend;
using servertest::PostgresCluster;

class DayBoundaryTest : public servertest::HandlerFixture {};

INSTANTIATE_TEST_SUITE_P(, DayBoundaryTest, servertest::allBackends(), servertest::backendName);

TEST_P(DayBoundaryTest, TodayStartsAfreshAtTheDayBoundaryAndTheTotalStays) {
    const std::string a = registerPlayer(1, "a");
    const std::string b = registerPlayer(2, "b");
    save(a, 300);
    save(a, 200);
    save(b, 400);
    EXPECT_EQ(call("api=HTTP_GET_RANK&colName=today_score"), a + "|a|500|1#" + b + "|b|400|2");

    ++day_;
    EXPECT_EQ(call("api=HTTP_GET_RANK&colName=today_score"), "") << "nobody has played on the new day";
    EXPECT_EQ(call("api=HTTP_GET_RANK&colName=total_score"), a + "|a|500|1#" + b + "|b|400|2");
    save(b, 50);
    EXPECT_EQ(call("api=HTTP_GET_RANK&colName=today_score"), b + "|b|50|1");
    EXPECT_EQ(call("api=HTTP_GET_USER_INFO&uid=" + b + "&key=" + keys_[b]), b + "|2|b|0|50|http://127.0.0.1:1/vonaro/avatar?id=" + b + "|2|1|450");
}

TEST(SongCatalogueTest, NoteCeilingCountsEveryNoteAtItsLargest) {
    // Five fixed records, then: 8 single note times (each at most a slider: 16, plus the key
    // note), 6 notes in groups of 2 (6, plus the key note), a spinner (5).
    const std::string data = "100|80|4|5|7#\n0.9|0.8|0.7#\n0.8|0.5|0.3#\n1|0.9|0.7#\n3|100|10|12|75|3#\n"
                             "4|12|8|8|1|0#\n12|20|6|6|2|2#\n20|28|5|0|3|0\n";
    EXPECT_EQ(SongCatalogue::noteCeiling(data), 17 + 7 + 5);
    EXPECT_EQ(SongCatalogue::noteCeiling("not a game data file"), -1);
    EXPECT_EQ(SongCatalogue::noteCeiling("1#2#3#4#5#1|2|x|4|1|0"), -1);
    // Numbers past the integer range are refused, not converted (found by fuzzing).
    EXPECT_EQ(SongCatalogue::noteCeiling("1#2#3#4#5#1|2|3|1.9e87|1|0"), -1);
    EXPECT_EQ(SongCatalogue::noteCeiling("1#2#3#4#5#1|2|3|4|-1e300|0"), 0);
    EXPECT_EQ(SongCatalogue::noteCeiling("1#2#3#4#5#1|2|3|4|2|1e30"), 1);
}

TEST(AnswerWriterTest, FieldsCannotBreakTheGrammar) {
    AnswerWriter writer;
    writer.field("a#b").field("c|d").record().field("e\nf");
    EXPECT_EQ(std::move(writer).finish(), "\xEF\xBB\xBF" "a＃b|c｜d#e f\n");
    EXPECT_EQ(AnswerWriter::probe().size(), 3u + 14u + AnswerWriter::kTail.size());
}

}  // namespace
}  // namespace vonaro::server

namespace vonaro::server {
namespace {

// The local day number from the C library's own offset, taken before and after the call so
// that a midnight in between cannot fail the test.
int64_t dayFromOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int64_t seconds = static_cast<int64_t>(now) + local.tm_gmtoff;
    return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
}

TEST(ServerDayTest, LocalDayCountsDaysSince1970ByTheLocalCalendar) {
    const int64_t before = dayFromOffset();
    const int64_t day = ApiHandler::localDay();
    const int64_t after = dayFromOffset();
    EXPECT_TRUE(day == before || day == after) << day << " " << before << " " << after;
}

}  // namespace
}  // namespace vonaro::server

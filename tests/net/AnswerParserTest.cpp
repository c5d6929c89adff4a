// The answer parser: prefix, probe text, parse by call number, own-row flag, padding of short
// rows, and tables that are only ever appended to.

#include "net/AnswerParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ground/GlobalData.h"
#include "net/HttpApi.h"
#include "net/MyHttpUtils.h"
#include "net/UserInfo.h"
#include "support/GameTestFixture.h"

namespace {

using Row = std::vector<std::string>;

// Three bytes the parser must skip unexamined: separators, so reading them would show.
const std::string kPrefix = "#|#";

std::vector<char> body(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

void answer(HttpApi api, const std::string& bodyText) { AnswerParser::parse(static_cast<int>(api), body(bodyText)); }

Row padded(Row row, size_t columns) {
    if (row.size() < columns) row.resize(columns);
    return row;
}

}  // namespace

class AnswerParserTest : public GameTestFixture {};

TEST_F(AnswerParserTest, RecordsAndFieldsGoToTheTableOfTheCallPaddedToItsColumns) {
    struct Case {
        HttpApi api;
        StringTable* table;
        size_t columns;
    };
    const Case cases[] = {
        {HttpApi::SysData, &GlobalData::zh_cn, 2},
        {HttpApi::UserInfo, &UserInfo::userInfo, 9},
        {HttpApi::UserSongs, &MyHttpUtils::songDatas, 12},
        {HttpApi::FriendList, &MyHttpUtils::friendListDatas, 6},
        {HttpApi::RecommandList, &MyHttpUtils::friendRecommandDatas, 6},
        {HttpApi::FriendInfo, &MyHttpUtils::userSongDatas, 3},
        {HttpApi::BestReplay, &MyHttpUtils::bestReplayDatas, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.api));
        // Digits: column 1 and 2 of a friend song row are a score and a rank.
        answer(c.api, kPrefix + "1|5|7#2|6|8");
        ASSERT_EQ(c.table->size(), 2u);
        EXPECT_EQ((*c.table)[0], padded({"1", "5", "7"}, c.columns));
        EXPECT_EQ((*c.table)[1], padded({"2", "6", "8"}, c.columns));
        EXPECT_EQ(AnswerParser::columnCount(static_cast<int>(c.api)), c.columns);
    }
}

TEST_F(AnswerParserTest, LongRowsKeepEveryField) {
    answer(HttpApi::FriendInfo, kPrefix + "t|1|2|extra|more");
    ASSERT_EQ(MyHttpUtils::userSongDatas.size(), 1u);
    EXPECT_EQ(MyHttpUtils::userSongDatas[0], (Row{"t", "1", "2", "extra", "more"}));
}

TEST_F(AnswerParserTest, ASingleHashGivesTwoEmptyRowsAndAnEmptyAnswerOne) {
    answer(HttpApi::UserSongs, kPrefix + "#");
    EXPECT_EQ(MyHttpUtils::songDatas, (StringTable{Row(12), Row(12)}));

    MyHttpUtils::songDatas.clear();
    answer(HttpApi::UserSongs, "ab");  // shorter than the prefix: an empty text
    EXPECT_EQ(MyHttpUtils::songDatas, StringTable{Row(12)});
    EXPECT_TRUE(MyHttpUtils::songDatas[0][0].empty()) << "screens test field 0 of row 0 for no data";
}

TEST_F(AnswerParserTest, ProbeTextIsLearntAndCutOnceFromLaterAnswers) {
    const std::string tail = "<!--t-->";
    answer(HttpApi::Probe, kPrefix + "HEADER-14BYTES" + tail);
    EXPECT_EQ(GlobalData::emptyStr, tail);
    EXPECT_TRUE(GlobalData::zh_cn.empty()) << "the probe fills no table";

    answer(HttpApi::SysData, kPrefix + "1|a" + tail);
    EXPECT_EQ(GlobalData::zh_cn, (StringTable{{"1", "a"}}));

    // Only the first occurrence goes; a later one is data.
    answer(HttpApi::SysData, kPrefix + tail + "2|b" + tail);
    EXPECT_EQ(GlobalData::zh_cn.back(), (Row{"2", "b" + tail}));
    // An answer without it is left as it is.
    answer(HttpApi::SysData, kPrefix + "3|c");
    EXPECT_EQ(GlobalData::zh_cn.back(), (Row{"3", "c"}));
}

TEST_F(AnswerParserTest, AProbeOf14BytesOrLessLeavesNoProbeTextAndCutsNothing) {
    for (const std::string& probe : {std::string("HEADER-14BYTES"), std::string("short"), std::string()}) {
        SCOPED_TRACE(probe);
        GlobalData::emptyStr = "stale";
        answer(HttpApi::Probe, kPrefix + probe);
        EXPECT_EQ(GlobalData::emptyStr, "");
    }
    answer(HttpApi::FriendInfo, kPrefix + "s|1|2");
    EXPECT_EQ(MyHttpUtils::userSongDatas, (StringTable{{"s", "1", "2"}}));
}

// The registration answer is one row: the game id, and the issued key behind it when there is one.
TEST_F(AnswerParserTest, RegistrationIsOneRowOfTheIdAndAnIssuedKey) {
    answer(HttpApi::UserId, kPrefix + "42");
    EXPECT_EQ(UserInfo::userInfo, (StringTable{{"42"}}));
    UserInfo::userInfo.clear();
    answer(HttpApi::UserId, kPrefix + "42|0123abcd");
    EXPECT_EQ(UserInfo::userInfo, (StringTable{{"42", "0123abcd"}}));
    UserInfo::userInfo.clear();
    answer(HttpApi::UserId, kPrefix + "42|x#y");
    EXPECT_EQ(UserInfo::userInfo, (StringTable{{"42", "x#y"}})) << "never more than one row";
}

TEST_F(AnswerParserTest, RankRowsGetTheOwnRowFlagAgainstTheUserRow) {
    UserInfo::userInfo = {{"7", "host", "me"}};
    for (auto [api, table] : {std::pair{HttpApi::TodayRank, &MyHttpUtils::todayDatas},
                              std::pair{HttpApi::TotalRank, &MyHttpUtils::totalDatas}}) {
        SCOPED_TRACE(static_cast<int>(api));
        answer(api, kPrefix + "3|ann|900|1#7|me|800|2#77|bob|700|3#7");
        EXPECT_EQ(*table, (StringTable{{"3", "ann", "900", "1", "0"},
                                       {"7", "me", "800", "2", "1"},
                                       {"77", "bob", "700", "3", "0"},
                                       {"7", "", "", "", "1"}}));
    }
}

TEST_F(AnswerParserTest, RankRowsWithoutAUserRowAreNeverOwn) {
    answer(HttpApi::TodayRank, kPrefix + "|a|1|1#7|b|2|2");
    EXPECT_EQ(MyHttpUtils::todayDatas, (StringTable{{"", "a", "1", "1", "0"}, {"7", "b", "2", "2", "0"}}));
}

TEST_F(AnswerParserTest, AnEmptyFriendListAppendsNothing) {
    MyHttpUtils::friendListDatas = {Row(6, "kept")};
    answer(HttpApi::FriendList, kPrefix);
    EXPECT_EQ(MyHttpUtils::friendListDatas, StringTable{Row(6, "kept")});
    answer(HttpApi::FriendList, kPrefix + "1|2|n|u|0|0");
    EXPECT_EQ(MyHttpUtils::friendListDatas.size(), 2u) << "a further page is appended";
}

TEST_F(AnswerParserTest, TablesAreAppendedToNeverEmptied) {
    answer(HttpApi::SysData, kPrefix + "0|score#1|rank");
    answer(HttpApi::SysData, kPrefix + "0|again");
    EXPECT_EQ(GlobalData::zh_cn, (StringTable{{"0", "score"}, {"1", "rank"}, {"0", "again"}}));
    EXPECT_EQ(GlobalData::text(0), "score") << "the numbers keep pointing into the first set";
}

TEST_F(AnswerParserTest, CallsWithoutAParseStepChangeNoTable) {
    for (int api : {static_cast<int>(HttpApi::SaveGrade), 9, 19, -1, 12345}) {
        SCOPED_TRACE(api);
        AnswerParser::parse(api, body(kPrefix + "1|a#2|b"));
        EXPECT_EQ(AnswerParser::columnCount(api), 0u);
    }
    for (const StringTable* table : {&GlobalData::zh_cn, &UserInfo::userInfo, &MyHttpUtils::todayDatas,
                                     &MyHttpUtils::totalDatas, &MyHttpUtils::songDatas, &MyHttpUtils::friendListDatas,
                                     &MyHttpUtils::friendRecommandDatas, &MyHttpUtils::userSongDatas})
        EXPECT_TRUE(table->empty());
    EXPECT_EQ(GlobalData::emptyStr, "");
}

TEST_F(AnswerParserTest, AnswersOverTheSizeOrRecordLimitAreRefusedWhole) {
    const size_t bytes = AnswerParser::kMaxAnswerBytes;
    EXPECT_TRUE(AnswerParser::parse(static_cast<int>(HttpApi::UserId), std::vector<char>(bytes, 'x')));
    ASSERT_EQ(UserInfo::userInfo.size(), 1u);
    EXPECT_EQ(UserInfo::userInfo[0][0].size(), bytes - kPrefix.size());
    EXPECT_FALSE(AnswerParser::parse(static_cast<int>(HttpApi::UserId), std::vector<char>(bytes + 1, 'x')));
    EXPECT_EQ(UserInfo::userInfo.size(), 1u) << "a refused answer changed the table";
    EXPECT_EQ(logCount("answer to api 2 refused: 1048577 bytes, over the limit of 1048576"), 1);

    const size_t records = AnswerParser::kMaxAnswerRows;
    EXPECT_TRUE(
        AnswerParser::parse(static_cast<int>(HttpApi::FriendInfo), body(kPrefix + std::string(records - 1, '#'))));
    EXPECT_EQ(MyHttpUtils::userSongDatas.size(), records);
    EXPECT_FALSE(AnswerParser::parse(static_cast<int>(HttpApi::FriendInfo), body(kPrefix + std::string(records, '#'))));
    EXPECT_EQ(MyHttpUtils::userSongDatas.size(), records);
    EXPECT_EQ(logCount("answer to api 18 refused: 10001 records, over the limit of 10000"), 1);

    GlobalData::emptyStr = "kept";
    EXPECT_FALSE(AnswerParser::parse(static_cast<int>(HttpApi::Probe), std::vector<char>(bytes + 1, 'x')));
    EXPECT_EQ(GlobalData::emptyStr, "kept");
}

TEST_F(AnswerParserTest, ANumberOutsideItsRangeFailsTheWholeAnswerAndChangesNoTable) {
    // Song rows: id|title|music|data|line|score|combo|misses|medal|medal|medal|kind.
    const std::string song = "s|t|m.mp3|m.dat|x|";
    struct Case {
        HttpApi api;
        std::string text;
        bool accepted;
        const char* why;  // the refusal's log line names it
    };
    const Case cases[] = {
        {HttpApi::UserSongs, song + "2147483647|0|-1|0|3|2|1", true, ""},
        {HttpApi::UserSongs, song + "-1|-1|-1|3|3|3|1", true, ""},
        {HttpApi::UserSongs, song + "-99999999999999999999|0|0|0|0|0|1", false, "column 5 (best score)"},
        {HttpApi::UserSongs, song + "2147483648|0|0|0|0|0|1", false, "column 5 (best score)"},
        {HttpApi::UserSongs, song + "-2|0|0|0|0|0|1", false, "column 5 (best score)"},
        {HttpApi::UserSongs, song + "1|+5|0|0|0|0|1", false, "column 6 (best combo)"},
        {HttpApi::UserSongs, song + "1|5|1e3|0|0|0|1", false, "column 7 (fewest misses)"},
        {HttpApi::UserSongs, song + "1|5|3|4|0|0|1", false, "column 8 (grade medal)"},
        {HttpApi::UserSongs, song + "1|5|3|0|-1|0|1", false, "column 9 (combo medal)"},
        {HttpApi::UserSongs, "", true, ""},  // no data: one row of empty fields
        {HttpApi::TotalRank, "7|a|9223372036854775807|1", true, ""},
        {HttpApi::TotalRank, "7|a|9223372036854775808|1", false, "column 2 (score)"},
        {HttpApi::TodayRank, "7|a|5|0", false, "column 3 (rank)"},
        {HttpApi::UserInfo, "7|8|n|0|0|av|0|0|-5", false, "column 8 (total score)"},
        {HttpApi::FriendList, "7|8|n|av|12 |0", false, "column 4 (total score)"},
        {HttpApi::RecommandList, "7|8|n|av|0|x", false, "column 5 (today's score)"},
        {HttpApi::FriendInfo, "t|-1|-1#u|5|0", false, "column 2 (rank)"},
        {HttpApi::BestReplay, "99999999999|r", false, "column 0 (score)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const StringTable* table = nullptr;
        switch (c.api) {
            case HttpApi::UserSongs: table = &MyHttpUtils::songDatas; break;
            case HttpApi::TotalRank: table = &MyHttpUtils::totalDatas; break;
            case HttpApi::TodayRank: table = &MyHttpUtils::todayDatas; break;
            case HttpApi::UserInfo: table = &UserInfo::userInfo; break;
            case HttpApi::FriendList: table = &MyHttpUtils::friendListDatas; break;
            case HttpApi::RecommandList: table = &MyHttpUtils::friendRecommandDatas; break;
            case HttpApi::FriendInfo: table = &MyHttpUtils::userSongDatas; break;
            default: table = &MyHttpUtils::bestReplayDatas; break;
        }
        const size_t before = table->size();
        const int refusals = c.accepted ? 0 : logCount(c.why);
        // A good first record: a refusal keeps it out as well.
        const std::string good = c.api == HttpApi::UserSongs ? song + "1|1|1|1|1|1|1#" : "";
        const bool parsed = AnswerParser::parse(static_cast<int>(c.api), body(kPrefix + good + c.text));
        EXPECT_EQ(parsed, c.accepted);
        if (c.accepted) {
            EXPECT_GT(table->size(), before);
        } else {
            EXPECT_EQ(table->size(), before);
            EXPECT_EQ(logCount(c.why), refusals + 1);
        }
    }
}

// The server's rules that rest on storage, each walked across its boundary from both sides,
// over SQLite and PostgreSQL: ranks and ties, the board's length, best-of per field, a
// song's rank, the kept best replay, recommendations and friend rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "ReplayVerifier.h"
#include "TicketBook.h"

namespace servertest {
namespace {

using vonaro::server::ApiHandler;

class StoredRulesTest : public HandlerFixture {
protected:
    // "id|nickname|score|rank" rows of a board, joined by "#".
    std::string board(const std::string& column) const { return call("api=HTTP_GET_RANK&colName=" + column); }
    // Fields 5 to 10 of the player's row of song 1 (api 6): best score, combo, misses, medals.
    std::string bestsOfSong1(const std::string& uid) {
        for (const auto& row : ApiClient::split(call("api=HTTP_QUERY_USER_SONGS&uid=" + uid + "&key=" + keyOf(uid)))) {
            if (row.size() == 12 && row[0] == "1") {
                return row[5] + "|" + row[6] + "|" + row[7] + "|" + row[8] + "|" + row[9] + "|" + row[10];
            }
        }
        ADD_FAILURE() << "no row of song 1";
        return {};
    }
};

// Accepts every replay: the kept replay's rule is the storage's, not the check's.
class AcceptingVerifier : public vonaro::server::ReplayVerifier {
public:
    vonaro::server::ReplayVerdict verify(std::string_view, const vonaro::server::Song&, const vonaro::server::Grade&,
                                         const std::optional<std::array<uint16_t, 3>>&) override {
        return {};
    }
};

INSTANTIATE_TEST_SUITE_P(, StoredRulesTest, allBackends(), backendName);

TEST_P(StoredRulesTest, BoardsRankTiesAlikeInIdOrderAndLeaveOutPlayersWithoutAGame) {
    const std::string a = registerPlayer(1, "a");
    const std::string b = registerPlayer(2, "b");
    const std::string c = registerPlayer(3, "c");
    const std::string d = registerPlayer(4, "d");
    registerPlayer(5, "idle");  // registered, never played: on no board
    save(d, 100);
    save(c, 200);
    save(b, 200);
    save(a, 300);
    const std::string expected = a + "|a|300|1#" + b + "|b|200|2#" + c + "|c|200|2#" + d + "|d|100|4";
    EXPECT_EQ(board("total_score"), expected);
    EXPECT_EQ(board("today_score"), expected);
    // A player whose only game scored 0 has played: on the board, after the others.
    const std::string e = registerPlayer(6, "e");
    save(e, 0);
    EXPECT_EQ(board("total_score"), expected + "#" + e + "|e|0|5");
}

TEST_P(StoredRulesTest, BoardsShowTheFiftyBestAndNotTheFiftyFirst) {
    std::vector<std::string> uids;
    for (int i = 1; i <= static_cast<int>(ApiHandler::kRankRows) + 1; ++i) {
        uids.push_back(registerPlayer(i, "p" + std::to_string(i)));
        save(uids.back(), 1000 - i);  // p51 scores least
    }
    for (const char* column : {"total_score", "today_score"}) {
        const std::string rows = board(column);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '#') + 1, static_cast<long>(ApiHandler::kRankRows)) << column;
        const std::string last = uids[ApiHandler::kRankRows - 1] + "|p50|950|50";
        EXPECT_EQ(rows.substr(rows.size() - last.size()), last) << column;
    }
}

TEST_P(StoredRulesTest, EachFieldKeepsItsOwnBestWhicheverGameCameFirst) {
    vonaro::server::Grade first = plainGrade();
    first.score = 100, first.combo = 5, first.misses = 3, first.medalGrade = 2, first.medalCombo = 1, first.medalHit = 0;
    vonaro::server::Grade second = plainGrade();
    second.score = 200, second.combo = 3, second.misses = 4, second.medalGrade = 1, second.medalCombo = 2,
    second.medalHit = 3;
    // Highest score and combo, fewest misses, the lowest (best) level of each medal.
    const std::string bests = "200|5|3|1|1|0";
    const std::string a = registerPlayer(1, "a");
    save(a, first);
    EXPECT_EQ(bestsOfSong1(a), "100|5|3|2|1|0");
    save(a, second);
    EXPECT_EQ(bestsOfSong1(a), bests);
    const std::string b = registerPlayer(2, "b");
    save(b, second);
    save(b, first);
    EXPECT_EQ(bestsOfSong1(b), bests);
}

TEST_P(StoredRulesTest, ASongsRankIsOnePlusThePlayersWithAHigherBest) {
    const std::vector<std::pair<std::string, int>> players = {{"a", 300}, {"b", 200}, {"c", 200}, {"d", 100}};
    std::vector<std::string> uids;
    for (size_t i = 0; i < players.size(); ++i) {
        uids.push_back(registerPlayer(static_cast<int64_t>(i) + 1, players[i].first));
        save(uids.back(), players[i].second);
    }
    const std::vector<std::string> ranks = {"300|1", "200|2", "200|2", "100|4"};
    for (size_t i = 0; i < uids.size(); ++i) {
        const std::string rows = call("api=HTTP_GET_FRIEND_INFO&uid=" + uids[i]);
        EXPECT_NE(rows.find("|" + ranks[i]), std::string::npos) << players[i].first << ": " << rows;
    }
}

TEST_P(StoredRulesTest, TheKeptReplayIsReplacedOnlyByAHigherScore) {
    AcceptingVerifier verifier;
    vonaro::server::TicketBook tickets(vonaro::server::TicketBook::Settings{});
    handler_->checkReplays(verifier, tickets, false);
    const std::string a = registerPlayer(1, "a");
    const std::string kept = "api=HTTP_GET_BEST_REPLAY&uid=" + a + "&song_id=1";
    EXPECT_EQ(send(kept).status, 404) << "nothing kept before a game with a replay";
    struct Row {
        int64_t score;
        std::string replay;
        std::string keptAfter;
    };
    const std::vector<Row> rows = {
        {100, "first", "100|first"},
        {100, "equal", "100|first"},  // an equal score keeps the earlier game
        {99, "lower", "100|first"},
        {101, "higher", "101|higher"},
    };
    for (const Row& row : rows) {
        vonaro::server::Grade grade = plainGrade(row.score);
        grade.replay = row.replay;
        save(a, grade);
        EXPECT_EQ(call(kept), row.keptAfter) << "after " << row.replay;
    }
    save(a, 500);  // a higher game without a replay leaves the kept one
    EXPECT_EQ(call(kept), "101|higher");
}

TEST_P(StoredRulesTest, RecommendationsAreTheTwentyBestTotalsNotGivenTiesInIdOrder) {
    // 23 players: 1 and 2 are given; 3 to 23 score 0 except 5, 6 (tie) and 7.
    std::vector<std::string> uids(24);
    for (int i = 1; i <= 23; ++i) uids[i] = registerPlayer(i, "p" + std::to_string(i));
    save(uids[1], 900);
    save(uids[7], 500);
    save(uids[6], 300);
    save(uids[5], 300);
    const std::string rows = call("api=HTTP_GET_RECOMMAND_LIST&friend_ids=1|2");
    std::vector<std::string> hostIds;
    for (const auto& row : ApiClient::split(rows)) hostIds.push_back(row.at(1));
    ASSERT_EQ(hostIds.size(), ApiHandler::kRecommendations) << rows;
    // Best total first, equal totals in id order, the last of the 21 not given cut.
    std::vector<std::string> expected = {"7", "5", "6", "3", "4"};
    for (int i = 8; static_cast<int>(expected.size()) < 20; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(hostIds, expected) << rows;
}

TEST_P(StoredRulesTest, FriendRowsFollowTheGivenOrderOnceEachAndOnlyForRegisteredIds) {
    const std::string a = registerPlayer(10, "a");
    const std::string b = registerPlayer(20, "b");
    save(b, 70);
    const std::string avatar = "|http://127.0.0.1:1/vonaro/avatar?id=";
    const std::string rowA = a + "|10|a" + avatar + a + "|0|0";
    const std::string rowB = b + "|20|b" + avatar + b + "|70|70";
    EXPECT_EQ(call("api=HTTP_GET_FRIEND_LIST&friend_ids=20|30|10|20"), rowB + "#" + rowA);
    EXPECT_EQ(call("api=HTTP_GET_FRIEND_LIST&friend_ids=10|20&page=1&page_size=1"), rowA + "#" + rowB)
        << "page and page_size never cut the answer";
    EXPECT_EQ(call("api=HTTP_GET_FRIEND_LIST&friend_ids="), "");
}

TEST_P(StoredRulesTest, TodaysScoreCountsOnItsOwnDayInEveryRowThatShowsIt) {
    const std::string a = registerPlayer(1, "a");
    const std::string b = registerPlayer(2, "b");
    save(a, 300);
    const auto todayFields = [&] {
        const auto info = ApiClient::split(call("api=HTTP_GET_USER_INFO&uid=" + a + "&key=" + keyOf(a)));
        const auto friendRow = ApiClient::split(call("api=HTTP_GET_FRIEND_LIST&friend_ids=1"));
        const auto recommended = ApiClient::split(call("api=HTTP_GET_RECOMMAND_LIST&friend_ids=2"));
        return std::vector<std::string>{info.at(0).at(4), friendRow.at(0).at(5), recommended.at(0).at(5)};
    };
    EXPECT_EQ(todayFields(), (std::vector<std::string>{"300", "300", "300"})) << "on the day it was earned";
    ++day_;
    EXPECT_EQ(todayFields(), (std::vector<std::string>{"0", "0", "0"})) << "on the next day";
    day_ -= 2;
    EXPECT_EQ(todayFields(), (std::vector<std::string>{"0", "0", "0"})) << "on a day before it";
}

}  // namespace
}  // namespace servertest

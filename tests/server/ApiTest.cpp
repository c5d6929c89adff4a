// The game's API calls against the real server, as the screens send them.

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "RawConnection.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The catalogue as the server should offer it: packaged rows, then the server's own.
Rows expectedCatalogue() {
    Rows rows = ApiClient::split(readText(std::string(VONARO_TEST_RESOURCES) + "/songs/songs.txt"));
    const Rows own = ApiClient::split(readText(std::string(VONARO_SOURCE_DIR) + "/server/content/server_songs.txt"));
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

using ApiTest = BackendServerFixture;
INSTANTIATE_TEST_SUITE_P(, ApiTest, allBackends(), backendName);

TEST_P(ApiTest, StartUpChainProbeTextsRegistrationAndUserInfo) {
    const Reply probe = api().post({{"api", "A"}});
    ASSERT_EQ(probe.status, 200);
    ASSERT_GT(probe.body.size(), 3u + 14u);
    EXPECT_EQ(probe.body.substr(0, 3), "\xEF\xBB\xBF");
    const std::string tail = probe.body.substr(17);
    EXPECT_EQ(tail, ApiClient::kTail);

    const Reply texts = api().post({{"api", "HTTP_GET_SYS_DATA"}});
    ASSERT_EQ(texts.status, 200);
    ASSERT_GE(texts.body.size(), tail.size());
    EXPECT_EQ(texts.body.substr(texts.body.size() - tail.size()), tail) << "every answer ends with the probe's tail";
    const Rows rows = ApiClient::split(ApiClient::data(texts.body));
    ASSERT_GE(rows.size(), 31u);
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 2u) << "text " << i;
        EXPECT_EQ(rows[i][0], std::to_string(i));
    }
    for (const size_t used : {0u, 1u, 6u, 7u, 14u, 15u, 19u, 20u, 23u, 29u, 30u}) {
        EXPECT_FALSE(rows[used][1].empty()) << "text " << used;
    }

    // A nickname holding every character a form must encode arrives unchanged.
    const std::string nickname = "A&B =+%中";
    const std::string uid = api().registerPlayer(7001, nickname);
    ASSERT_FALSE(uid.empty());
    const Rows info = userInfo(uid);
    ASSERT_EQ(info.size(), 1u);
    ASSERT_GE(info[0].size(), 9u);
    EXPECT_EQ(info[0][0], uid);
    EXPECT_EQ(info[0][1], "7001");
    EXPECT_EQ(info[0][2], nickname);
    EXPECT_EQ(info[0][5], "http://127.0.0.1:" + std::to_string(server().port()) + "/vonaro/avatar?id=" + uid);
    EXPECT_EQ(info[0][8], "0");
    // Behind a proxy that ends TLS (X-Forwarded-Proto: https) the address is https, on the
    // host the game asked for.
    const std::string body = "api=HTTP_GET_USER_INFO&uid=" + uid + "&key=" + ApiClient::keyOf(uid);
    const RawConnection proxied(server().port());
    ASSERT_TRUE(proxied.send("POST /vonaro/vonaro_api.php HTTP/1.1\r\nHost: play.example:443\r\n"
                             "X-Forwarded-Proto: https\r\nConnection: close\r\nContent-Type: "
                             "application/x-www-form-urlencoded\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body));
    bool closed = false;
    EXPECT_NE(proxied.receive(closed).find("|https://play.example:443/vonaro/avatar?id=" + uid + "|"), std::string::npos);

    // A known host id keeps its game id; nickname and avatar address are updated.
    EXPECT_EQ(api().registerPlayer(7001, "新名字", "http://example.invalid/a?id=9"), uid);
    const Rows again = userInfo(uid);
    EXPECT_EQ(again[0][2], "新名字");
    EXPECT_EQ(again[0][5], "http://example.invalid/a?id=9");
    EXPECT_NE(api().registerPlayer(7002, "other"), uid);
}

TEST_P(ApiTest, SeparatorsInANicknameAreReplacedSoTheyCannotBreakTheGrammar) {
    const std::string uid = api().registerPlayer(7100, "a#b|c\nd");
    const Rows info = userInfo(uid);
    ASSERT_EQ(info.size(), 1u);
    ASSERT_GE(info[0].size(), 9u);
    EXPECT_EQ(info[0][2], "a＃b｜c d");
    EXPECT_EQ(info[0][8], "0");
}

TEST_P(ApiTest, SongsBeforeAndAfterSavedGrades) {
    const Rows catalogue = expectedCatalogue();
    const std::string uid = api().registerPlayer(7200, "player");
    const Rows before = songs(uid);
    ASSERT_EQ(before.size(), catalogue.size());
    size_t downloadable = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(before[i].size(), 12u);
        for (size_t f = 0; f < 5; ++f) EXPECT_EQ(before[i][f], catalogue[i][f]);
        EXPECT_EQ(std::vector<std::string>(before[i].begin() + 5, before[i].begin() + 11),
                  (std::vector<std::string>{"-1", "-1", "-1", "3", "3", "3"}));
        EXPECT_EQ(before[i][11], catalogue[i][11]);
        if (before[i][11] != "5") ++downloadable;
    }
    EXPECT_EQ(before[0][11], "5");
    EXPECT_GE(downloadable, 2u);

    const std::string song = before[0][0];
    ASSERT_EQ(api().saveGrade(uid, song, 900, 20, 5, 2, 1, 3), 200);
    ASSERT_EQ(api().saveGrade(uid, song, 700, 30, 8, 3, 2, 0), 200);
    const Rows after = songs(uid);
    ASSERT_EQ(after.size(), catalogue.size());
    EXPECT_EQ(std::vector<std::string>(after[0].begin() + 5, after[0].end()),
              (std::vector<std::string>{"900", "30", "5", "2", "1", "0", catalogue[0][11]}))
        << "each field keeps its best: highest score and combo, fewest misses, lowest medal level";
    EXPECT_EQ(after[1], before[1]) << "other songs stay unplayed";

    const Rows info = userInfo(uid);
    EXPECT_EQ(info[0][8], "1600") << "the total adds every game's score";
}

TEST_P(ApiTest, RankingsRankEqualScoresAlike) {
    const std::vector<std::pair<int, int>> players = {{8001, 500}, {8002, 300}, {8003, 300}, {8004, 100}};
    std::vector<std::string> uids;
    for (const auto& [hostId, score] : players) {
        uids.push_back(api().registerPlayer(hostId, "p" + std::to_string(hostId)));
        ASSERT_EQ(api().saveGrade(uids.back(), "1", score, 1, 0, 3, 3, 3), 200);
    }
    api().registerPlayer(8005, "never played");
    // A second game raises the last player's total but equally its today score.
    ASSERT_EQ(api().saveGrade(uids[3], "2", 250, 1, 0, 3, 3, 3), 200);

    for (const char* column : {"today_score", "total_score"}) {
        const Rows rank = api().rows({{"api", "HTTP_GET_RANK"}, {"colName", column}});
        ASSERT_EQ(rank.size(), 4u) << column;
        const std::vector<std::vector<std::string>> expected = {
            {uids[0], "p8001", "500", "1"}, {uids[3], "p8004", "350", "2"},
            {uids[1], "p8002", "300", "3"}, {uids[2], "p8003", "300", "3"}};
        EXPECT_EQ(rank, expected) << column;
    }
}

TEST_P(ApiTest, EmptyRankingsAnswerNoRows) {
    api().registerPlayer(8100, "idle");
    const Reply reply = api().post({{"api", "HTTP_GET_RANK"}, {"colName", "today_score"}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(ApiClient::data(reply.body), "");
}

TEST_P(ApiTest, FriendListAnswersEveryRegisteredIdWhateverThePageSize) {
    std::vector<std::string> uids;
    for (int host = 9001; host <= 9005; ++host) uids.push_back(api().registerPlayer(host, "f" + std::to_string(host)));
    ASSERT_EQ(api().saveGrade(uids[2], "1", 420, 1, 0, 3, 3, 3), 200);

    const Rows page = api().rows({{"api", "HTTP_GET_FRIEND_LIST"}, {"friend_ids", "9001|9002|9999|9003|9004|9005"},
                                  {"page", "1"}, {"page_size", "2"}});
    ASSERT_EQ(page.size(), 5u) << "page_size never drops a friend the request names";
    for (size_t i = 0; i < page.size(); ++i) {
        ASSERT_EQ(page[i].size(), 6u);
        EXPECT_EQ(page[i][0], uids[i]);
        EXPECT_EQ(page[i][1], std::to_string(9001 + i));
        EXPECT_EQ(page[i][2], "f" + std::to_string(9001 + i));
        EXPECT_NE(page[i][3].find("=" + uids[i]), std::string::npos) << "avatar addresses end in =ID";
    }
    EXPECT_EQ(page[2][4], "420");
    EXPECT_EQ(page[2][5], "420");
    EXPECT_EQ(page[0][4], "0");

    const Rows next = api().rows({{"api", "HTTP_GET_FRIEND_LIST"}, {"friend_ids", "9005|9005"}});
    ASSERT_EQ(next.size(), 1u) << "a repeated id gives one row";
    const Reply none = api().post({{"api", "HTTP_GET_FRIEND_LIST"}, {"friend_ids", ""}});
    EXPECT_EQ(none.status, 200);
    EXPECT_EQ(ApiClient::data(none.body), "") << "an empty id list answers no rows";
}

TEST_P(ApiTest, RecommendationsLeaveOutTheGivenIdsAndThePlayer) {
    for (int host = 9101; host <= 9106; ++host) api().registerPlayer(host, "r" + std::to_string(host));
    // The hub sends the friends who play, then the player's own host id.
    const Rows rows = api().rows({{"api", "HTTP_GET_RECOMMAND_LIST"}, {"friend_ids", "9101|9103|9106"}});
    std::set<std::string> hosts;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 6u);
        hosts.insert(row[1]);
    }
    EXPECT_EQ(hosts, (std::set<std::string>{"9102", "9104", "9105"}));

    // Hundreds of ids in one request (a player with many friends) are answered.
    std::string many = "9102";
    for (int host = 20000; host < 20400; ++host) many += "|" + std::to_string(host);
    const Rows fewer = api().rows({{"api", "HTTP_GET_RECOMMAND_LIST"}, {"friend_ids", many}});
    EXPECT_EQ(fewer.size(), 5u);
}

TEST_P(ApiTest, FriendSongsGiveTitleBestScoreAndRank) {
    const Rows catalogue = expectedCatalogue();
    const std::string friendUid = api().registerPlayer(9201, "friend");
    const std::string better = api().registerPlayer(9202, "better");
    const std::string tied = api().registerPlayer(9203, "tied");
    ASSERT_EQ(api().saveGrade(friendUid, catalogue[0][0], 600, 1, 0, 3, 3, 3), 200);
    ASSERT_EQ(api().saveGrade(better, catalogue[0][0], 800, 1, 0, 3, 3, 3), 200);
    ASSERT_EQ(api().saveGrade(tied, catalogue[0][0], 600, 1, 0, 3, 3, 3), 200);
    ASSERT_EQ(api().saveGrade(better, catalogue[1][0], 100, 1, 0, 3, 3, 3), 200);

    const Rows rows = api().rows({{"api", "HTTP_GET_FRIEND_INFO"}, {"uid", friendUid}});
    ASSERT_EQ(rows.size(), catalogue.size());
    EXPECT_EQ(rows[0], (std::vector<std::string>{catalogue[0][1], "600", "2"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{catalogue[1][1], "-1", "-1"}));
}

TEST_P(ApiTest, EveryRequestHasALogLine) {
    api().post({{"api", "HTTP_GET_RANK"}, {"colName", "total_score"}});
    api().post({{"api", "NO_SUCH_CALL"}});
    EXPECT_TRUE(server().waitForLog("POST /vonaro/vonaro_api.php api=HTTP_GET_RANK status=200 us=")) << server().log();
    EXPECT_TRUE(server().waitForLog("POST /vonaro/vonaro_api.php api=NO_SUCH_CALL status=400 us=")) << server().log();
}

}  // namespace
}  // namespace servertest

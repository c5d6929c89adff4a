// The web leaderboard's pages, built in process over a SQLite database of the test's own and
// the build's catalogue: outside text is escaped wherever it lands, the boards rank as the
// game's rank answer does (ties share a rank), a player's page shows bests and medals per
// song with the catalogue's titles, a song's page its top players; unknown ids are 404.

#include <gtest/gtest.h>

#include <regex>

#include "ApiHandler.h"
#include "HtmlPage.h"
#include "RankOrder.h"
#include "SongCatalogue.h"
#include "SqliteStorage.h"
#include "WebPages.h"
#include "support/TempFolder.h"

namespace servertest {
namespace {

using namespace vonaro::server;

TEST(HtmlPageTest, EscapeTurnsEveryMarkupCharacterIntoAReference) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain 名字", "plain 名字"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
        {"a&amp;b", "a&amp;amp;b"},
        {"it's", "it&#39;s"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(HtmlPage::escape(text), escaped) << text;
    const std::string page = HtmlPage::document("<b>", "<p>x</p>\n");
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0U);
    EXPECT_NE(page.find("<title>&lt;b&gt;</title>"), std::string::npos);
    EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(RankOrderTest, EqualScoresShareTheRankOfTheFirst) {
    const auto ranksOf = [](const std::vector<int64_t>& scores) {
        std::vector<RankEntry> entries;
        for (const int64_t score : scores) entries.push_back({0, "", score});
        return RankOrder::ranks(entries);
    };
    EXPECT_EQ(ranksOf({}), std::vector<int64_t>{});
    EXPECT_EQ(ranksOf({9}), std::vector<int64_t>{1});
    EXPECT_EQ(ranksOf({9, 7, 7, 5}), (std::vector<int64_t>{1, 2, 2, 4}));
    EXPECT_EQ(ranksOf({3, 3, 3}), (std::vector<int64_t>{1, 1, 1}));
}

class WebPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto loaded = SongCatalogue::load(VONARO_SERVER_CONTENT_DIR, error);
        ASSERT_TRUE(loaded) << error;
        catalogue_ = std::make_unique<SongCatalogue>(std::move(*loaded));
        storage_ = std::make_unique<SqliteStorage>(folder_ / "web.sqlite3", 2);
        pages_ = std::make_unique<WebPages>(*storage_, *catalogue_, [] { return kDay; });
    }
    int64_t player(int64_t hostId, const std::string& nickname) {
        return storage_->createPlayer({hostId, nickname, "", 0}, "key-" + std::to_string(hostId), 0).value_or(0);
    }
    void grade(int64_t id, const std::string& song, int64_t score, int64_t medals) {
        Grade g;
        g.songId = song;
        g.score = score;
        g.combo = score / 10;
        g.misses = 2;
        g.medalGrade = g.medalCombo = g.medalHit = medals;
        ASSERT_TRUE(storage_->saveGrade(id, g, kDay));
    }
    HttpResponse get(const std::string& target) {
        HttpRequest request;
        request.method = "GET";
        const size_t question = target.find('?');
        request.path = target.substr(0, question);
        if (question != std::string::npos) request.query = target.substr(question + 1);
        bool storageFailed = false;
        HttpResponse response = pages_->serve(request, storageFailed);
        EXPECT_FALSE(storageFailed);
        return response;
    }
    // The table rows of a page as "cell|cell|..." with the markup of each cell left out.
    static std::vector<std::string> rows(const std::string& page) {
        std::vector<std::string> found;
        const std::regex row("<tr><td.*?</tr>");
        for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it) {
            std::string cells = std::regex_replace(it->str(), std::regex("</td><td[^>]*>"), "|");
            found.push_back(std::regex_replace(cells, std::regex("<[^>]*>"), ""));
        }
        return found;
    }

    static constexpr int64_t kDay = 20000;
    TempFolder folder_;
    std::unique_ptr<SongCatalogue> catalogue_;
    std::unique_ptr<SqliteStorage> storage_;
    std::unique_ptr<WebPages> pages_;
};

TEST_F(WebPagesTest, BoardsRankAsTheGameDoesAndHostileNamesStayText) {
    const int64_t hostile = player(1, "<script>document.title='x'</script>");
    const int64_t quoted = player(2, "\"><img src=x onerror=alert(1)>");
    const int64_t third = player(3, "三号");
    player(4, "never played");
    grade(hostile, "1", 500, 3);
    grade(quoted, "1", 500, 3);
    grade(third, "2", 300, 3);
    const HttpResponse total = get("/board?day=total");
    EXPECT_EQ(total.status, 200);
    EXPECT_EQ(total.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(rows(total.body), (std::vector<std::string>{
                                    "1|&lt;script&gt;document.title=&#39;x&#39;&lt;/script&gt;|500",
                                    "1|&quot;&gt;&lt;img src=x onerror=alert(1)&gt;|500", "3|三号|300"}));
    EXPECT_EQ(total.body.find("<script"), std::string::npos);
    EXPECT_EQ(total.body.find("<img src=x"), std::string::npos);
    EXPECT_NE(total.body.find("<a href=\"/players/" + std::to_string(third) + "\">三号</a>"), std::string::npos);
    EXPECT_NE(total.body.find("<h1>总排行</h1>"), std::string::npos);
    EXPECT_NE(total.body.find("<a href=\"/songs/4\">雨夜霓虹</a>"), std::string::npos);
    EXPECT_EQ(rows(get("/board").body), rows(total.body)) << "every game was today";
    EXPECT_NE(get("/board").body.find("<h1>今日排行</h1>"), std::string::npos);
}

TEST_F(WebPagesTest, APlayersPageShowsBestsAndMedalsPerSongWithCatalogueTitles) {
    const int64_t id = player(10, "Mia & co");
    grade(id, "3", 900, 0);
    grade(id, "3", 700, 2);  // the best of each field stays
    grade(id, "1", 200, 2);
    const HttpResponse page = get("/players/" + std::to_string(id));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<img class=\"avatar\" src=\"/vonaro/avatar?id=" + std::to_string(id) + "\""),
              std::string::npos);
    EXPECT_NE(page.body.find("Mia &amp; co</h1>"), std::string::npos);
    EXPECT_NE(page.body.find("<p>总分 1800 · 今日得分 1800</p>"), std::string::npos) << page.body;
    EXPECT_EQ(rows(page.body), (std::vector<std::string>{"星夜列车|200|20|2|铜铜铜", "晨风小径|900|90|2|金金金"}));
    EXPECT_NE(page.body.find("<span class=\"medal m0\" title=\"最高分\">金</span>"), std::string::npos);
}

TEST_F(WebPagesTest, ASongsPageRanksItsPlayersByBestScore) {
    const int64_t first = player(20, "first");
    const int64_t second = player(21, "second");
    const int64_t third = player(22, "third");
    grade(first, "4", 100, 3);
    grade(second, "4", 400, 3);
    grade(third, "4", 100, 3);
    grade(third, "1", 9999, 3);
    const HttpResponse page = get("/songs/4");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<h1>雨夜霓虹</h1>"), std::string::npos);
    EXPECT_EQ(rows(page.body), (std::vector<std::string>{"1|second|400", "2|first|100", "2|third|100"}));
    EXPECT_NE(get("/songs/2").body.find("排行榜暂时没有成绩"), std::string::npos);
}

TEST_F(WebPagesTest, UnknownIdsAndBoardsAreNotFound) {
    for (const std::string target : {"/players/999", "/players/0", "/players/abc", "/players/", "/songs/99",
                                     "/songs/", "/board?day=yesterday", "/board?day=%zz"}) {
        EXPECT_EQ(get(target).status, 404) << target;
    }
    EXPECT_TRUE(WebPages::handles("/board"));
    EXPECT_FALSE(WebPages::handles("/boards"));
}

}  // namespace
}  // namespace servertest

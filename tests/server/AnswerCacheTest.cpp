// Kept answers never outlive the data they were built from: each write call, followed by
// the read it changes (the read answered, and so kept, just before the write), gives the new
// data, the same a handler that keeps nothing gives. Over both backends: SQLite keeps
// answers, PostgreSQL (shared by servers) never does, and both must give the same.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnswerCache.h"
#include "HandlerFixture.h"
#include "ReplayVerifier.h"
#include "TicketBook.h"

namespace servertest {
namespace {

using vonaro::server::AnswerCache;
using vonaro::server::ApiHandler;

// Accepts every replay, so that a grade's replay is kept and its read can be asked for.
class AcceptingVerifier : public vonaro::server::ReplayVerifier {
public:
    vonaro::server::ReplayVerdict verify(std::string_view, const vonaro::server::Song&, const vonaro::server::Grade&,
                                         const std::optional<std::array<uint16_t, 3>>&) override {
        return {};
    }
};

class AnswerCacheTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        handler_->checkReplays(verifier_, tickets_, false);
        fresh_ = std::make_unique<ApiHandler>(*storage_, *catalogue_, [this] { return day_; });
        fresh_->cacheAnswers(0);
        a_ = registerPlayer(1, "a");
        b_ = registerPlayer(2, "b");
        save(a_, 100);
        save(b_, 50);
    }
    // The answer a handler that keeps nothing gives.
    std::string uncached(const std::string& body) const { return fresh_->handle(body, "http://127.0.0.1:1").body; }
    std::string reregister(int64_t hostId, const std::string& uid, const std::string& nickname) {
        return call("api=HTTP_GET_UID&qex_uid=" + std::to_string(hostId) + "&nickname=" + nickname +
                    "&avatar_url=&qex_coin=7&key=" + keyOf(uid));
    }

    AcceptingVerifier verifier_;
    vonaro::server::TicketBook tickets_{vonaro::server::TicketBook::Settings{}};
    std::unique_ptr<ApiHandler> fresh_;
    std::string a_;
    std::string b_;
};

INSTANTIATE_TEST_SUITE_P(, AnswerCacheTest, allBackends(), backendName);

TEST_P(AnswerCacheTest, EveryWriteIsSeenByTheReadItChanges) {
    struct Case {
        const char* what;
        std::function<std::string()> read;  // the read's form body
        std::function<void()> write;
    };
    const std::vector<Case> cases = {
        {"a's grade: a's songs (api 6)", [this] { return "api=HTTP_QUERY_USER_SONGS&uid=" + a_ + "&key=" + keyOf(a_); },
         [this] { save(a_, 900); }},
        {"b's grade: a's rank on the song in a's friend info",
         [this] { return "api=HTTP_GET_FRIEND_INFO&uid=" + a_; }, [this] { save(b_, 100000); }},
        {"a's grade: a's user info", [this] { return "api=HTTP_GET_USER_INFO&uid=" + a_ + "&key=" + keyOf(a_); },
         [this] { save(a_, 10); }},
        {"b's grade: the total board", [] { return std::string("api=HTTP_GET_RANK&colName=total_score"); },
         [this] { save(b_, 5000); }},
        {"b's grade: the today board", [] { return std::string("api=HTTP_GET_RANK&colName=today_score"); },
         [this] { save(b_, 7000); }},
        {"a's new nickname: b's friend list", [] { return std::string("api=HTTP_GET_FRIEND_LIST&friend_ids=1|2"); },
         [this] { reregister(1, a_, "renamed"); }},
        {"b's grade: the recommendations", [] { return std::string("api=HTTP_GET_RECOMMAND_LIST&friend_ids="); },
         [this] { save(b_, 300); }},
        {"a's higher grade with a replay: a's best replay",
         [this] { return "api=HTTP_GET_BEST_REPLAY&uid=" + a_ + "&song_id=1"; },
         [this] {
             vonaro::server::Grade grade = plainGrade(1000000);
             grade.replay = "second";
             save(a_, grade);
         }},
        {"the day turns (no write): a's user info", [this] { return "api=HTTP_GET_USER_INFO&uid=" + a_ + "&key=" + keyOf(a_); },
         [this] { ++day_; }},
    };
    // The best replay's read needs a replay kept before it is first answered.
    vonaro::server::Grade first = plainGrade(500);
    first.replay = "first";
    save(a_, first);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body = c.read();
        const std::string before = send(body).body;
        ASSERT_EQ(send(body).body, before) << "the read answers alike twice";
        c.write();
        const std::string after = send(body).body;
        EXPECT_NE(after, before) << "the write changes what the read gives";
        EXPECT_EQ(after, uncached(body));
    }
}

TEST_P(AnswerCacheTest, RefusalsAreNotKeptAndAnswersAreKeptPerRequest) {
    // A read refused for a missing player answers again once the player exists.
    const std::string body = "api=HTTP_GET_FRIEND_INFO&uid=3";
    EXPECT_EQ(send(body).status, 404);
    const std::string c = registerPlayer(3, "c");
    ASSERT_EQ(c, "3");
    EXPECT_EQ(send(body).status, 200);
    // A wrong key is refused even right after the right key's answer was given.
    const std::string own = "api=HTTP_QUERY_USER_SONGS&uid=" + a_ + "&key=" + keyOf(a_);
    EXPECT_EQ(send(own).status, 200);
    EXPECT_EQ(send("api=HTTP_QUERY_USER_SONGS&uid=" + a_ + "&key=" + keyOf(b_)).status, 403);
    // The avatar addresses in an answer are those of the address it was asked a
    const std::string friends = "api=HTTP_GET_FRIEND_LIST&friend_ids=1";
    EXPECT_NE(handler_->handle(friends, "http://one:1").body, handler_->handle(friends, "http://two:2").body);
    EXPECT_NE(handler_->handle(friends, "http://two:2").body.find("http://two:2/vonaro/avatar"), std::string::npos);
}

// The cache alone: generations, days and its bound.
TEST(AnswerCache, ServesOnlyItsOwnGenerationAndDay) {
    AnswerCache cache;
    const auto today = [] { return int64_t{5}; };
    cache.keep("k", 3, std::nullopt, {"api", "body"});
    ASSERT_TRUE(cache.find("k", 3, today));
    EXPECT_EQ(cache.find("k", 3, today)->body, "body");
    EXPECT_FALSE(cache.find("k", 4, today)) << "a write came since";
    EXPECT_FALSE(cache.find("other", 3, today));
    cache.keep("k", 2, std::nullopt, {"api", "older"});
    EXPECT_EQ(cache.find("k", 3, today)->body, "body") << "an older answer does not replace a newer one";
    cache.keep("d", 3, int64_t{4}, {"api", "yesterday"});
    EXPECT_FALSE(cache.find("d", 3, today)) << "built on another day";
    cache.keep("d", 3, int64_t{5}, {"api", "today"});
    EXPECT_EQ(cache.find("d", 3, today)->body, "today");
}

TEST(AnswerCache, StaysWithinItsBound) {
    AnswerCache none(0);
    none.keep("k", 1, std::nullopt, {"api", "body"});
    EXPECT_FALSE(none.find("k", 1, [] { return int64_t{0}; }));
    AnswerCache small(AnswerCache::kShards * 4096);
    const std::string big(AnswerCache::kMaxEntryBytes + 1, 'x');
    small.keep("big", 1, std::nullopt, {"api", big});
    EXPECT_FALSE(small.find("big", 1, [] { return int64_t{0}; })) << "larger than an entry may be";
    // Many answers of 1 KiB: the cache never holds more than its bound, and keeps the las
    size_t kept = 0;
    for (int i = 0; i < 1000; ++i) small.keep("k" + std::to_string(i), 1, std::nullopt, {"api", std::string(1024, 'y')});
    for (int i = 0; i < 1000; ++i) kept += small.find("k" + std::to_string(i), 1, [] { return int64_t{0}; }) ? 1 : 0;
    EXPECT_GT(kept, 0U);
    EXPECT_LE(kept * 1024, AnswerCache::kShards * 4096U);
    EXPECT_TRUE(small.find("k999", 1, [] { return int64_t{0}; }));
}

}  // namespace
}  // namespace servertest

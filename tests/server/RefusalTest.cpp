// Bad input is refused with an HTTP error status and a one-line reason, and changes nothing.

#include <string>

#include "ServerFixture.h"

namespace servertest {
namespace {

struct RefusalCase {
    const char* what;
    std::string body;  // form body as sent; "UID" and "KEY" stand for a registered player's id and key
    int status;
};

std::string withPlayer(std::string body, const std::string& uid) {
    for (const auto& [name, value] : {std::pair{std::string("UID"), uid}, std::pair{std::string("KEY"), ApiClient::keyOf(uid)}}) {
        for (size_t at = body.find(name); at != std::string::npos; at = body.find(name)) body.replace(at, 3, value);
    }
    return body;
}

std::string grade(const std::string& overrides) {
    return "api=HTTP_SAVE_GAME_GRADE&uid=UID&key=KEY&song_id=1&" + overrides;
}

const std::string kGoodGrade = "max_score=100&max_combo=2&min_miss=0&medal_grade=3&medal_combo=3&medal_hit=3";

class RefusalTest : public ServerFixture {
protected:
    // Everything a refused call could have changed, as the client would see it.
    std::string state() {
        std::string all;
        for (const Fields& call : std::vector<Fields>{{{"api", "HTTP_QUERY_USER_SONGS"}, {"uid", uid_}},
                                                      {{"api", "HTTP_GET_USER_INFO"}, {"uid", uid_}},
                                                      {{"api", "HTTP_GET_RANK"}, {"colName", "total_score"}},
                                                      {{"api", "HTTP_GET_RECOMMAND_LIST"}, {"friend_ids", ""}}}) {
            all += api().post(call).body;
        }
        return all;
    }
    std::string uid_;
};

TEST_F(RefusalTest, EveryBadRequestIsRefusedAndChangesNothing) {
    uid_ = api().registerPlayer(5001, "keeper");
    ASSERT_EQ(api().saveGrade(uid_, "1", 500, 10, 2, 1, 1, 1), 200);
    const std::string before = state();

    const std::vector<RefusalCase> cases = {
        {"unknown api", "api=HTTP_DROP_EVERYTHING", 400},
        {"no api field", "uid=UID", 400},
        {"api given twice", "api=A&api=HTTP_GET_SYS_DATA", 400},
        {"malformed escape", "api=HTTP_GET_USER_INFO&uid=%G1", 400},
        {"missing uid", "api=HTTP_QUERY_USER_SONGS", 400},
        {"non-numeric uid", "api=HTTP_QUERY_USER_SONGS&uid=1%20OR%201=1", 400},
        {"unknown uid (songs)", "api=HTTP_QUERY_USER_SONGS&uid=999999", 404},
        {"unknown uid (info)", "api=HTTP_GET_USER_INFO&uid=999999", 404},
        {"unknown uid (friend songs)", "api=HTTP_GET_FRIEND_INFO&uid=999999", 404},
        {"colName not a column", "api=HTTP_GET_RANK&colName=nickname", 400},
        {"colName with SQL", "api=HTTP_GET_RANK&colName=total_score%3B%20DROP%20TABLE%20players", 400},
        {"missing colName", "api=HTTP_GET_RANK", 400},
        {"non-numeric friend id", "api=HTTP_GET_FRIEND_LIST&friend_ids=1|x", 400},
        {"empty friend id in a list", "api=HTTP_GET_FRIEND_LIST&friend_ids=1||2", 400},
        {"non-numeric page_size", "api=HTTP_GET_FRIEND_LIST&friend_ids=5001&page_size=all", 400},
        {"missing friend_ids", "api=HTTP_GET_RECOMMAND_LIST", 400},
        {"registration without qex_uid", "api=HTTP_GET_UID&nickname=x&avatar_url=&qex_coin=1", 400},
        {"registration with text coin", "api=HTTP_GET_UID&qex_uid=5001&nickname=x&avatar_url=&qex_coin=lots", 400},
        {"nickname not UTF-8", "api=HTTP_GET_UID&qex_uid=5001&nickname=%FF%FE&avatar_url=&qex_coin=1", 400},
        {"nickname too long", "api=HTTP_GET_UID&qex_uid=5001&nickname=" + std::string(200, 'n') + "&avatar_url=&qex_coin=1", 400},
        {"avatar address with a separator", "api=HTTP_GET_UID&qex_uid=5001&nickname=x&avatar_url=http://a/b%7Cc&qex_coin=1", 400},
        {"avatar address of another scheme", "api=HTTP_GET_UID&qex_uid=5001&nickname=x&avatar_url=file%3A%2F%2F%2Fetc%2Fpasswd&qex_coin=1", 400},
        {"grade of an unknown player", "api=HTTP_SAVE_GAME_GRADE&uid=999999&song_id=1&" + kGoodGrade, 404},
        {"avatar address with a password", "api=HTTP_GET_UID&qex_uid=5001&nickname=x&avatar_url=http://u:p@a/b&qex_coin=1", 400},
        {"avatar address without a host", "api=HTTP_GET_UID&qex_uid=5001&nickname=x&avatar_url=http:///etc/passwd&qex_coin=1", 400},
        {"avatar address with a space", "api=HTTP_GET_UID&qex_uid=5001&nickname=x&avatar_url=http://a/b%20c&qex_coin=1", 400},
        {"grade of an unknown song", "api=HTTP_SAVE_GAME_GRADE&uid=UID&key=KEY&song_id=404&" + kGoodGrade, 404},
        {"negative score", grade("max_score=-5&max_combo=2&min_miss=0&medal_grade=3&medal_combo=3&medal_hit=3"), 400},
        {"absurd score", grade("max_score=99999999999&max_combo=2&min_miss=0&medal_grade=3&medal_combo=3&medal_hit=3"), 400},
        {"negative combo", grade("max_score=1&max_combo=-1&min_miss=0&medal_grade=3&medal_combo=3&medal_hit=3"), 400},
        {"combo above the note count", grade("max_score=1&max_combo=100000&min_miss=0&medal_grade=3&medal_combo=3&medal_hit=3"), 400},
        {"misses above the note count", grade("max_score=1&max_combo=1&min_miss=100000&medal_grade=3&medal_combo=3&medal_hit=3"), 400},
        {"negative misses", grade("max_score=1&max_combo=1&min_miss=-1&medal_grade=3&medal_combo=3&medal_hit=3"), 400},
        {"medal above 3", grade("max_score=1&max_combo=1&min_miss=0&medal_grade=4&medal_combo=3&medal_hit=3"), 400},
        {"medal below 0", grade("max_score=1&max_combo=1&min_miss=0&medal_grade=3&medal_combo=-1&medal_hit=3"), 400},
        {"missing medal", grade("max_score=1&max_combo=1&min_miss=0&medal_grade=3&medal_combo=3"), 400},
        {"fractional score", grade("max_score=1.5&max_combo=1&min_miss=0&medal_grade=3&medal_combo=3&medal_hit=3"), 400},
    };
    for (const RefusalCase& c : cases) {
        const Reply reply = api().postRaw(withPlayer(c.body, uid_));
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        ASSERT_FALSE(reply.body.empty()) << c.what;
        EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << c.what << ": the reason is one line";
        EXPECT_EQ(reply.body.find("\xEF\xBB\xBF"), std::string::npos) << c.what << ": a refusal is no answer";
    }
    EXPECT_EQ(state(), before) << "no refused call changed anything";
    EXPECT_EQ(userInfo(uid_)[0][2], "keeper");
}

TEST_F(RefusalTest, BodiesOverTheLimitAre413) {
    const Reply reply = api().postRaw("api=HTTP_GET_FRIEND_LIST&friend_ids=" + std::string(330 * 1024, '1'));
    EXPECT_EQ(reply.status, 413);
    EXPECT_FALSE(reply.body.empty());
}

}  // namespace
}  // namespace servertest

// The request texts: fixed parts as they are, every value percent-encoded, no length limit,
// and the request the client builds from the shared record.

#include "net/PlayerKeyStore.h"
#include "net/RequestCatalog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/platform/HttpRequest.h"
#include "engine/platform/Settings.h"
#include "net/FormText.h"
#include "net/MyHttpUtils.h"
#include "net/RequestBean.h"
#include "support/GameTestFixture.h"
#include "tests/net/FormFields.h"

namespace {

const std::string kAwkwardName = "A&B =+%\xE4\xB8\xAD";  // "A&B =+%中"

std::string bodyOf(const engine::HttpRequest& request) {
    const auto& data = request.getRequestData();
    return std::string(data.begin(), data.end());
}

}  // namespace

TEST(FormText, EncodesEveryByteButLettersDigitsAndFourMarks) {
    EXPECT_EQ(FormText::encode("azAZ09-_.~"), "azAZ09-_.~");
    EXPECT_EQ(FormText::encode(kAwkwardName), "A%26B%20%3D%2B%25%E4%B8%AD");
    EXPECT_EQ(FormText::encode(std::string("a\0|#/", 5)), "a%00%7C%23%2F");
    EXPECT_EQ(nettest::formDecode(FormText::encode(kAwkwardName)), kAwkwardName);
}

class RequestCatalogTest : public GameTestFixture {};

TEST_F(RequestCatalogTest, EveryCallHasItsTextAndItsNumberAsTag) {
    RequestCatalog::Grade grade{"7", "12", 98765, 321, 0, 1, 2, 3, "", ""};
    RequestCatalog::Grade withReplay = grade;
    withReplay.replay = "VlJQTA-_9";
    struct Case {
        std::function<void()> prepare;
        std::string text;
        std::string tag;
    };
    const Case cases[] = {
        {[] { RequestCatalog::prepareProbe(); }, "api=A", "0"},
        {[] { RequestCatalog::prepareSysData(); }, "api=HTTP_GET_SYS_DATA", "1"},
        {[] { RequestCatalog::prepareUserId(1001, "nick", "http://h/a?id=1", 50); },
         "api=HTTP_GET_UID&qex_uid=1001&nickname=nick&avatar_url=http%3A%2F%2Fh%2Fa%3Fid%3D1&qex_coin=50", "2"},
        {[] { RequestCatalog::prepareUserInfo("7"); }, "api=HTTP_GET_USER_INFO&uid=7", "3"},
        {[] { RequestCatalog::prepareTodayRank(); }, "api=HTTP_GET_RANK&colName=today_score", "4"},
        {[] { RequestCatalog::prepareTotalRank(); }, "api=HTTP_GET_RANK&colName=total_score", "5"},
        {[] { RequestCatalog::prepareUserSongs("7"); }, "api=HTTP_QUERY_USER_SONGS&uid=7", "6"},
        {[] { RequestCatalog::prepareFriendList("11|12"); }, "api=HTTP_GET_FRIEND_LIST&friend_ids=11%7C12", "7"},
        {[] { RequestCatalog::prepareFriendListFirstPage("11|12"); },
         "api=HTTP_GET_FRIEND_LIST&friend_ids=11%7C12&page=1&page_size=2", "7"},
        {[] { RequestCatalog::prepareRecommandList("11"); }, "api=HTTP_GET_RECOMMAND_LIST&friend_ids=11", "8"},
        {[] { RequestCatalog::prepareFriendInfo("9"); }, "api=HTTP_GET_FRIEND_INFO&uid=9", "18"},
        {[grade] { RequestCatalog::prepareSaveGrade(grade); },
         "api=HTTP_SAVE_GAME_GRADE&uid=7&song_id=12&max_score=98765&max_combo=321&min_miss=0&medal_grade=1&"
         "medal_combo=2&medal_hit=3",
         "20"},
        {[withReplay] { RequestCatalog::prepareSaveGrade(withReplay); },
         "api=HTTP_SAVE_GAME_GRADE&uid=7&song_id=12&max_score=98765&max_combo=321&min_miss=0&medal_grade=1&"
         "medal_combo=2&medal_hit=3&replay=VlJQTA-_9",
         "20"},
    };
    engine::Settings::instance().setServerBase("http://game.test:81");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.prepare();
        EXPECT_EQ(RequestBean::shareBean()->text, c.text);
        engine::RefPtr<engine::HttpRequest> request = MyHttpUtils::shareMyHttpUtils()->makeRequest();
        EXPECT_EQ(request->getUrl(), "http://game.test:81/vonaro/vonaro_api.php");
        EXPECT_EQ(request->getRequestType(), engine::HttpRequest::Type::Post);
        EXPECT_EQ(bodyOf(*request), c.text);
        EXPECT_EQ(request->getTag(), c.tag);
        EXPECT_EQ(request->getTarget(), MyHttpUtils::shareMyHttpUtils());
    }
}

// The key a registration issued is kept for that server and host account only, taken out of
// the id row, and carried by the player's own calls (and no other) from then on.
TEST_F(RequestCatalogTest, ThePlayersKeyIsKeptPerServerAndTravelsWithTheOwnCallsOnly) {
    const std::string key(64, 'c');
    engine::Settings::instance().setServerBase("http://one.test");
    StringTable answer{{"7", key}};
    PlayerKeyStore::adopt(1001, answer);
    EXPECT_EQ(answer, (StringTable{{"7"}})) << "no table holds the key";
    EXPECT_EQ(PlayerKeyStore::stored(1001), key);
    EXPECT_EQ(PlayerKeyStore::stored(1002), "") << "another host account";
    const struct {
        std::function<void()> prepare;
        bool own;
    } calls[] = {
        {[] { RequestCatalog::prepareUserInfo("7"); }, true},
        {[] { RequestCatalog::prepareUserSongs("7"); }, true},
        {[] { RequestCatalog::prepareSaveGrade({"7", "1", 1, 1, 0, 3, 3, 3, "", ""}); }, true},
        {[] { RequestCatalog::prepareGameTicket("7", "1"); }, true},
        {[] { RequestCatalog::prepareFriendInfo("7"); }, false},
        {[] { RequestCatalog::prepareTotalRank(); }, false},
        {[] { RequestCatalog::prepareBestReplay("7", "1"); }, false},
        {[] { RequestCatalog::prepareFriendList("1|2"); }, false},
    };
    for (const auto& call : calls) {
        call.prepare();
        const auto fields = nettest::formFields(RequestBean::shareBean()->text);
        EXPECT_EQ(fields.count("key") == 1 && fields.at("key") == key, call.own) << RequestBean::shareBean()->text;
    }
    RequestCatalog::prepareUserId(1001, "n", "", 0, key, "v1.1001.5.ab");
    auto fields = nettest::formFields(RequestBean::shareBean()->text);
    EXPECT_EQ(fields.at("key"), key);
    EXPECT_EQ(fields.at("assertion"), "v1.1001.5.ab");

    engine::Settings::instance().setServerBase("http://two.test");
    EXPECT_EQ(PlayerKeyStore::stored(1001), "") << "a key is never sent to another server";
    StringTable idOnly{{"8"}};
    PlayerKeyStore::adopt(1001, idOnly);
    RequestCatalog::prepareUserInfo("8");
    EXPECT_EQ(nettest::formFields(RequestBean::shareBean()->text).count("key"), 0u);
}

TEST_F(RequestCatalogTest, ValuesOfAnyLengthAndContentRoundTrip) {
    const std::string longAvatar = "http://cdn.test/" + std::string(3000, 'x') + "?id=5&s=1";
    RequestCatalog::prepareUserId(-3, kAwkwardName, longAvatar, 0);
    const auto fields = nettest::formFields(RequestBean::shareBean()->text);
    EXPECT_EQ(fields.at("api"), "HTTP_GET_UID");
    EXPECT_EQ(fields.at("qex_uid"), "-3");
    EXPECT_EQ(fields.at("nickname"), kAwkwardName);
    EXPECT_EQ(fields.at("avatar_url"), longAvatar);
    EXPECT_EQ(fields.at("qex_coin"), "0");
    EXPECT_EQ(fields.size(), 5u) << "a value's & or = made a field of its own";
}

TEST_F(RequestCatalogTest, TheRecordMayBeRefilledOnceTheRequestIsMade) {
    RequestCatalog::prepareUserSongs("7");
    engine::RefPtr<engine::HttpRequest> request = MyHttpUtils::shareMyHttpUtils()->makeRequest();
    RequestCatalog::prepareSysData();
    EXPECT_EQ(bodyOf(*request), "api=HTTP_QUERY_USER_SONGS&uid=7");
    EXPECT_EQ(request->getTag(), "6");
}

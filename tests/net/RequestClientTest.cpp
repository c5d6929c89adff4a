// The request client end to end against a scripted server on 127.0.0.1: the base layer's
// poll, the answers the parser must clean, failures, and request texts that must arrive whole.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "ground/GlobalData.h"
#include "net/AnswerParser.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestBean.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "support/HandlerGate.h"
#include "support/LocalHttpServer.h"
#include "tests/net/FormFields.h"
#include "tests/net/RequestTestFixture.h"

using testsupport::LocalHttpServer;
using testsupport::RecordedRequest;
using testsupport::Reply;

namespace {

const std::string kPrefix = "\xEF\xBB\xBF";
const std::string kProbeHeader = "VONARO-PROBE-1";  // 14 bytes
const std::string kTail = "<!-- served -->";

using Gate = testsupport::HandlerGate;

}  // namespace

class RequestClientTest : public RequestTestFixture {
protected:
    void SetUp() override {
        RequestTestFixture::SetUp();
        server = std::make_unique<LocalHttpServer>([this](const RecordedRequest& request) { return serve(request); });
        engine::Settings::instance().setServerBase(server->url(""));
    }
    void TearDown() override {
        gate.open();
        engine::HttpClient::instance().shutdown();
        server.reset();
        RequestTestFixture::TearDown();
    }

    // The scripted answer to the call named by the body's api field.
    Reply serve(const RecordedRequest& request) {
        const std::string api = nettest::formFields(request.body)["api"];
        bool held = false;
        Reply reply = Reply::answer(404, "no such call");
        {
            std::lock_guard<std::mutex> lock(repliesMutex);
            held = api == heldApi;
            auto it = replies.find(api);
            if (it != replies.end()) reply = it->second;
        }
        if (held) gate.hold();
        return reply;
    }
    void holdAnswersTo(const std::string& api) {
        std::lock_guard<std::mutex> lock(repliesMutex);
        heldApi = api;
    }
    void script(const std::string& api, Reply reply) {
        std::lock_guard<std::mutex> lock(repliesMutex);
        replies[api] = std::move(reply);
    }
    void script(const std::string& api, const std::string& data) { script(api, Reply::answer(200, kPrefix + data)); }

    std::string lastBody() const { return server->requests().back().body; }

    std::unique_ptr<LocalHttpServer> server;
    Gate gate;
    std::string heldApi;
    std::mutex repliesMutex;
    std::map<std::string, Reply> replies;
};

TEST_F(RequestClientTest, RefreshRunsOnceAndNotBefore200MillisecondsEvenForAReadyAnswer) {
    script("HTTP_QUERY_USER_SONGS", "1|song");
    RequestCatalog::prepareUserSongs("7");
    layer->sendRequest();
    EXPECT_FALSE(MyHttpUtils::s_pIsThreadEnd);
    ASSERT_TRUE(waitForAnswer());

    int framesToRefresh = 0;
    while (layer->refreshes == 0 && framesToRefresh < 60) {
        frames(1);
        ++framesToRefresh;
    }
    EXPECT_TRUE(MyHttpUtils::s_pIsThreadEnd);
    EXPECT_GE(static_cast<float>(framesToRefresh) * kFrame, 0.2f - 1e-4f)
        << "refreshed after " << framesToRefresh << " frames";
    EXPECT_LE(framesToRefresh, 14) << "the poll starts 0.2 s after the send";
    advance(1.f);
    EXPECT_EQ(layer->refreshes, 1);
    EXPECT_EQ(logCount("==========thread end ============"), 1);
    EXPECT_EQ(layer->retValueSeen, 0);
    ASSERT_EQ(MyHttpUtils::songDatas.size(), 1u);
    EXPECT_EQ(MyHttpUtils::songDatas[0][1], "song");
}

TEST_F(RequestClientTest, ALateAnswerIsPolledForUntilItComes) {
    holdAnswersTo("HTTP_GET_FRIEND_INFO");
    script("HTTP_GET_FRIEND_INFO", "title|-1|3");
    RequestCatalog::prepareFriendInfo("9");
    layer->sendRequest();
    ASSERT_TRUE(gate.waitUntilHolding());
    advance(1.f);
    EXPECT_EQ(layer->refreshes, 0);
    EXPECT_FALSE(MyHttpUtils::s_pIsThreadEnd);

    gate.open();
    ASSERT_TRUE(waitForAnswer());
    frames(1);
    EXPECT_EQ(layer->refreshes, 1) << "the answer and the refresh come in the same frame";
    EXPECT_EQ(MyHttpUtils::userSongDatas, (StringTable{{"title", "-1", "3"}}));
}

TEST_F(RequestClientTest, StartUpChainCutsTheProbeTextFromEveryLaterAnswer) {
    script("A", kProbeHeader + kTail);
    script("HTTP_GET_SYS_DATA", "0|\xE5\x88\x86\xE6\x95\xB0#1|x" + kTail);
    script("HTTP_GET_UID", "42" + kTail);
    script("HTTP_GET_USER_INFO", "1|a" + kTail);
    script("HTTP_SAVE_GAME_GRADE", "1|a");

    RequestCatalog::prepareProbe();
    roundTrip();
    EXPECT_EQ(GlobalData::emptyStr, kTail);

    RequestCatalog::prepareSysData();
    roundTrip();
    EXPECT_EQ(GlobalData::zh_cn, (StringTable{{"0", "\xE5\x88\x86\xE6\x95\xB0"}, {"1", "x"}}));

    RequestCatalog::prepareUserId(1001, "nick", "http://a/b?id=1001", 5);
    roundTrip();
    EXPECT_EQ(UserInfo::userInfo, (StringTable{{"42"}}));

    RequestCatalog::prepareUserInfo(UserInfo::userInfo[0][0]);
    UserInfo::userInfo.clear();
    roundTrip();
    EXPECT_EQ(nettest::formFields(lastBody()).at("uid"), "42");
    ASSERT_EQ(UserInfo::userInfo.size(), 1u);
    EXPECT_EQ(UserInfo::userInfo[0][0], "1");
    EXPECT_EQ(UserInfo::userInfo[0][1], "a");
    EXPECT_EQ(UserInfo::userInfo[0].size(), 9u);

    RequestCatalog::Grade grade{"42", "3", 100, 10, 0, 1, 1, 1, "", ""};
    RequestCatalog::prepareSaveGrade(grade);
    roundTrip();
    EXPECT_EQ(layer->retValueSeen, 0);
    EXPECT_EQ(UserInfo::userInfo.size(), 1u) << "a saved grade parses nothing";
    EXPECT_EQ(server->requestCount(), 5u);
}

TEST_F(RequestClientTest, AChainSentFromTheRefreshCallbackPollsEachAnswerOnce) {
    script("A", kProbeHeader + kTail);
    script("HTTP_GET_SYS_DATA", "0|t");
    layer->onRefresh = [this] {
        if (layer->refreshes == 1) {
            RequestCatalog::prepareSysData();
            layer->sendRequest();
        }
    };
    RequestCatalog::prepareProbe();
    roundTrip();
    ASSERT_TRUE(waitForAnswer());
    for (int frame = 0; frame < 60 && layer->refreshes < 2; ++frame) frames(1);
    advance(1.f);
    EXPECT_EQ(layer->refreshes, 2);
    EXPECT_EQ(GlobalData::zh_cn, (StringTable{{"0", "t"}}));
}

TEST_F(RequestClientTest, AFailedOrRefusedSongRequestLeavesTheTableEmptyAndReportsMinusOne) {
    struct Case {
        const char* name;
        std::function<void()> breakServer;
        const char* codeLine;
    };
    const Case cases[] = {
        {"error status", [this] { script("HTTP_QUERY_USER_SONGS", Reply::answer(500, "down")); },
         "response code: 500"},
        {"an answer over the size limit",
         [this] {
             script("HTTP_QUERY_USER_SONGS", Reply::answer(200, std::string(AnswerParser::kMaxAnswerBytes + 1, '#')));
         },
         "response code: 200"},
        {"no server",
         [] { engine::Settings::instance().setServerBase("http://127.0.0.1:" +
                                                         std::to_string(LocalHttpServer::closedPort())); },
         "response code: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakServer();
        MyHttpUtils::songDatas = {{"old"}};
        RequestCatalog::prepareUserSongs("7");
        MyHttpUtils::songDatas.clear();  // the sender empties it
        NetDatas::retValue = 0;
        roundTrip();
        EXPECT_EQ(layer->retValueSeen, -1);
        EXPECT_TRUE(MyHttpUtils::songDatas.empty());
        EXPECT_EQ(logCount(c.codeLine), 1);
    }
    // Every case fails in the transfer: the size limit stops the answer while it arrives.
    EXPECT_EQ(logCount("response failed"), 3);
    EXPECT_EQ(logCount("error buffer: "), 3);
    EXPECT_EQ(logCount("error buffer: answer larger than 1048576 bytes"), 1);
}

TEST_F(RequestClientTest, AwkwardValuesAndLongTextsArriveWhole) {
    script("HTTP_GET_UID", "42");
    script("HTTP_GET_RECOMMAND_LIST", "");
    script("HTTP_GET_FRIEND_LIST", "");

    const std::string nickname = "A&B =+%\xE4\xB8\xAD";
    RequestCatalog::prepareUserId(1001, nickname, "http://a/b?id=1001&x=1", 5);
    roundTrip();
    auto fields = nettest::formFields(lastBody());
    EXPECT_EQ(fields.at("nickname"), nickname);
    EXPECT_EQ(fields.at("avatar_url"), "http://a/b?id=1001&x=1");

    // A text of 1023 bytes, the most the fixed record of old would hold.
    RequestCatalog::prepareFriendList(std::string(1023 - std::string("api=HTTP_GET_FRIEND_LIST&friend_ids=").size(),
                                              '7'));
    ASSERT_EQ(RequestBean::shareBean()->text.size(), 1023u);
    const std::string text1023 = RequestBean::shareBean()->text;
    roundTrip();
    EXPECT_EQ(lastBody(), text1023);

    std::string ids;
    for (int i = 0; i < 300; ++i) ids += (i ? "|" : "") + std::to_string(4000000000LL + i);
    RequestCatalog::prepareRecommandList(ids);
    const std::string text300 = RequestBean::shareBean()->text;
    ASSERT_GT(text300.size(), 3u * 1024);
    roundTrip();
    EXPECT_EQ(lastBody(), text300);
    EXPECT_EQ(nettest::formFields(lastBody()).at("friend_ids"), ids);
    EXPECT_EQ(server->requests().back().header("Content-Length"), std::to_string(text300.size()));
}

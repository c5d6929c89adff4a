/*
 * Runs HttpClient against small servers that each test starts with its own answer function. A test
 * builds requests, sends them, and gets nothing back until it calls dispatchResponses, which runs
 * the callbacks on the test's own thread; the fixture's callback copies each response into a list
 * that the assertions then read by index. The usual order is therefore send, wait, assert.
 * Time-outs live in the shared Settings object, so a test sets them before it sends and the
 * fixture resets them afterwards. The second fixture drives the shared client instead, whose
 * responses come out of the Director's main loop.
 */
#include "engine/platform/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PlatformTestUtil.h"
#include "engine/director/Director.h"
#include "engine/platform/Settings.h"
#include "engine/platform/StallWatch.h"
#include "support/FaultyFileServer.h"
#include "support/LocalHttpServer.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::makeRef;
using engine::RefPtr;
using engine::Settings;
using testsupport::LocalHttpServer;
using testsupport::RecordedRequest;
using testsupport::Reply;

namespace {

// Far longer than any time-out a test sets: only a hang reaches it.
constexpr auto kGuard = std::chrono::seconds(30);

// Polls `done` until it holds; false if the guard ran out first.
bool waitFor(const std::function<bool()>& done) {
    // The steady clock keeps a change of the system time from shortening or stretching the guard.
    const auto end = std::chrono::steady_clock::now() + kGuard;
    // The condition is tested before the clock, so one that already holds returns true without
    // sleeping. It runs on the calling thread, which lets a condition do work of its own, as
    // deliverUntil does.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// What a callback saw, copied by value so that it can be checked after the response is gone.
// Callbacks that only need to be counted add an entry with these defaults.
struct Delivery {
    std::string tag;
    bool succeeded = false;
    long code = 0;
    std::string error;
    std::string body;
};

// A response target that counts the live instances of its class.
class CountingTarget : public engine::Ref {
public:
    ~CountingTarget() override { --alive; }
    // Static, so it carries over from test to test: each test that reads it sets it to 0 before
    // making a target.
    static inline int alive = 0;

protected:
    // The constructor is protected, so instances are made through makeRef, and the friend
    // declaration lets the factory reach it.
    friend struct engine::RefFactory;
    CountingTarget() { ++alive; }
};

class HttpClientTest : public ::testing::Test {
protected:
    ~HttpClientTest() override {
        // This runs before the members are destroyed. `delivered` is declared after `client` and
        // so dies first; stopping the client here ends its work while both are still whole.
        client.shutdown();
        // A time-out left at one second or one hour would otherwise reach the next test.
        Settings::instance().reset();
    }

    // Builds a request whose callback records into this fixture. The callback captures `this` and
    // expects `client` as the sender, so such a request must not be sent through another client.
    RefPtr<HttpRequest> request(HttpRequest::Type type, const std::string& url,
                                const std::string& tag, engine::Ref* target = nullptr) {
        auto r = makeRef<HttpRequest>();
        r->setRequestType(type);
        r->setUrl(url);
        r->setTag(tag);
        r->setResponseCallback(target, [this](HttpClient* from, HttpResponse* response) {
            EXPECT_EQ(from, &client);
            const auto& data = response->getResponseData();
            // The body is copied as a range of bytes, not as a C string, so zero bytes inside it
            // survive; the byte-exact test depends on that.
            delivered.push_back({response->getHttpRequest()->getTag(), response->isSucceed(),
                                 response->getResponseCode(), response->getErrorBuffer(),
                                 std::string(data.begin(), data.end())});
        });
        return r;
    }
    void send(HttpRequest::Type type, const std::string& url, const std::string& tag) {
        client.send(request(type, url, tag));
    }

    // Delivers responses until `count` have arrived (or the guard runs out).
    bool deliverUntil(size_t count) {
        // Dispatching is part of the polled condition, so callbacks run here, between two sleeps.
        // One dispatch may bring several responses, hence `>=`: on return there can be more than
        // `count` entries.
        return waitFor([&] {
            client.dispatchResponses();
            return delivered.size() >= count;
        });
    }

    HttpClient client;
    std::vector<Delivery> delivered;
};

// Answers with what was asked, for example "GET /r0", so a body shows which request it belongs to.
Reply echoTarget(const RecordedRequest& r) { return Reply::answer(200, r.method + " " + r.target); }

TEST_F(HttpClientTest, RequestsArePerformedAndDeliveredInTheOrderSent) {
    LocalHttpServer server(echoTarget);
    for (int i = 0; i < 6; ++i) {
        // Methods alternate, so request 3 is "POST /r3" between two GETs; a method left over from
        // the transfer before would show up in the comparison below.
        const auto type = i % 2 == 0 ? HttpRequest::Type::Get : HttpRequest::Type::Post;
        send(type, server.url("/r" + std::to_string(i)), std::to_string(i));
    }
    ASSERT_TRUE(deliverUntil(6));
    // The server's own record proves the order of the transfers, while `delivered` proves the
    // order of the callbacks; either could be wrong alone.
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const std::string method = i % 2 == 0 ? "GET" : "POST";
        const std::string path = "/r" + std::to_string(i);
        EXPECT_EQ(seen[i].method, method);
        EXPECT_EQ(seen[i].target, path);
        EXPECT_EQ(delivered[i].tag, std::to_string(i));
        EXPECT_TRUE(delivered[i].succeeded);
        EXPECT_EQ(delivered[i].code, 200);
        EXPECT_EQ(delivered[i].body, method + " " + path);
        EXPECT_EQ(delivered[i].error, "");
    }
}

TEST_F(HttpClientTest, PostBodyArrivesByteExactAsAFormAndComesBackByteExact) {
    LocalHttpServer server([](const RecordedRequest& r) { return Reply::answer(200, r.body); });
    // The text already holds percent escapes, which must not be encoded a second time.
    std::string body = "api=HTTP_GET_UID&nickname=%26%20";
    // All 256 byte values, 16 times over, add 4096 bytes to the 32 of text. The zero bytes among
    // them would cut the body short wherever it was handled as a C string, which is why the size
    // is passed along with the data.
    for (int round = 0; round < 16; ++round) {
        for (int byte = 0; byte < 256; ++byte) body.push_back(static_cast<char>(byte));
    }
    auto r = request(HttpRequest::Type::Post, server.url("/vonaro/vonaro_api.php"), "2");
    r->setRequestData(body.data(), body.size());
    client.send(r);
    ASSERT_TRUE(deliverUntil(1));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not 4128 bytes of binary
    // data.
    EXPECT_TRUE(seen[0].body == body) << "body differs, " << seen[0].body.size() << " bytes";
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // libcurl can add "Expect: 100-continue" to larger posts and then hold the body back until the
    // server reacts; the client must send none.
    EXPECT_EQ(seen[0].header("Expect"), "");
    EXPECT_TRUE(delivered[0].body == body);
    EXPECT_EQ(delivered[0].tag, "2");
}

TEST_F(HttpClientTest, ChangingTheRequestAfterSendDoesNotChangeTheTransfer) {
    LocalHttpServer server(echoTarget);
    auto r = request(HttpRequest::Type::Post, server.url("/first"), "t");
    r->setRequestData("abc", 3);
    client.send(r);
    // These changes come right after send, when the transfer may not have begun. A client that
    // read the request only when its turn came would ask for /second, so send has to take its own
    // copy of the URL and the body.
    r->setUrl(server.url("/second"));
    r->setRequestData("changed", 7);
    ASSERT_TRUE(deliverUntil(1));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/first");
    EXPECT_EQ(server.requests()[0].body, "abc");
}

TEST_F(HttpClientTest, ErrorStatusIsAFailureThatKeepsCodeAndBody) {
    LocalHttpServer server([](const RecordedRequest& r) {
        // The 302 has an empty body, so the "arrived" checked below can only come from the second
        // request, to /final.
        if (r.target == "/moved") return Reply::answer(302, "", {{"Location", "/final"}});
        if (r.target == "/final") return Reply::answer(200, "arrived");
        return Reply::answer(404, "no such avatar");
    });
    send(HttpRequest::Type::Get, server.url("/missing"), "missing");
    send(HttpRequest::Type::Get, server.url("/moved"), "moved");
    ASSERT_TRUE(deliverUntil(2));
    EXPECT_FALSE(delivered[0].succeeded);
    EXPECT_EQ(delivered[0].code, 404);
    EXPECT_EQ(delivered[0].body, "no such avatar");
    EXPECT_NE(delivered[0].error.find("404"), std::string::npos) << delivered[0].error;
    // Redirects are followed.
    EXPECT_TRUE(delivered[1].succeeded);
    EXPECT_EQ(delivered[1].body, "arrived");
}

TEST_F(HttpClientTest, EveryStatusFromFourHundredOnIsAFailure) {
    // The values sit around the edges: 204 is a success other than 200, 400 is the first failure,
    // and 499 and 500 show that client and server errors are treated alike.
    const struct { int status; bool succeeded; } cases[] = {
        {200, true}, {204, true}, {400, false}, {403, false}, {499, false}, {500, false}, {503, false},
    };
    // The path carries the status to answer with: "/204" loses its slash and becomes 204.
    LocalHttpServer server([](const RecordedRequest& r) { return Reply::answer(std::stoi(r.target.substr(1)), "page"); });
    for (const auto& c : cases) send(HttpRequest::Type::Get, server.url("/" + std::to_string(c.status)), "status");
    ASSERT_TRUE(deliverUntil(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(delivered[i].code, cases[i].status);
        EXPECT_EQ(delivered[i].succeeded, cases[i].succeeded) << cases[i].status;
        // Error text and success exclude each other: the text is empty exactly when the request
        // succeeded.
        EXPECT_EQ(delivered[i].error.empty(), cases[i].succeeded) << cases[i].status << ": " << delivered[i].error;
    }
}

TEST_F(HttpClientTest, AnAnswerPastTheBodyBoundFailsAndKeepsNoBytes) {
    LocalHttpServer server([](const RecordedRequest& r) {
        // One answer is exactly as long as the bound and must pass whole; the other is a single
        // byte longer and must fail.
        const size_t extra = r.target == "/over" ? 1 : 0;
        return Reply::answer(200, std::string(HttpClient::kMaxAnswerBytes + extra, 'x'));
    });
    send(HttpRequest::Type::Get, server.url("/at"), "at");
    send(HttpRequest::Type::Get, server.url("/over"), "over");
    ASSERT_TRUE(deliverUntil(2));
    EXPECT_TRUE(delivered[0].succeeded) << delivered[0].error;
    EXPECT_EQ(delivered[0].body.size(), HttpClient::kMaxAnswerBytes);
    EXPECT_FALSE(delivered[1].succeeded);
    // The bytes received before the bound was passed are dropped, so a caller never gets a cut-off
    // body.
    EXPECT_TRUE(delivered[1].body.empty());
    EXPECT_EQ(delivered[1].error, "answer larger than " + std::to_string(HttpClient::kMaxAnswerBytes) + " bytes");
}

TEST_F(HttpClientTest, TransfersThatCannotHappenFailWithErrorText) {
    // The first port has no listener. libcurl itself can handle file and ftp URLs, so those two
    // check that the client limits the schemes; the last two are no usable URLs at all.
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/closed",
        "file:///etc/hostname",
        "ftp://127.0.0.1/file",
        "not a url",
        "",
    };
    // Each URL doubles as its tag, which ties a failure to its request even for the empty string.
    for (const std::string& url : urls) send(HttpRequest::Type::Get, url, url);
    ASSERT_TRUE(deliverUntil(std::size(urls)));
    for (size_t i = 0; i < std::size(urls); ++i) {
        SCOPED_TRACE(urls[i]);
        EXPECT_EQ(delivered[i].tag, urls[i]);
        EXPECT_FALSE(delivered[i].succeeded);
        // Code 0 means that no HTTP status was ever received.
        EXPECT_EQ(delivered[i].code, 0);
        EXPECT_FALSE(delivered[i].error.empty());
        EXPECT_EQ(delivered[i].body, "");
    }
}

TEST_F(HttpClientTest, NothingIsDeliveredOutsideDispatchResponses) {
    LocalHttpServer server;
    send(HttpRequest::Type::Get, server.url("/"), "a");
    // Waits on the ready count without dispatching. The transfer is then known to be over, so the
    // empty list below shows that completion alone runs no callback.
    ASSERT_TRUE(waitFor([&] { return client.readyResponseCount() == 1; }));
    EXPECT_TRUE(delivered.empty());
    client.dispatchResponses();
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(client.readyResponseCount(), 0u);
    // A second dispatch with nothing ready must not repeat the response.
    client.dispatchResponses();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(HttpClientTest, TargetStaysAliveUntilItsResponseIsDelivered) {
    LocalHttpServer server;
    CountingTarget::alive = 0;
    // Declared outside the block because the callback holds references to them and runs only after
    // the block has ended.
    int aliveInCallback = -1;
    engine::Ref* targetInCallback = nullptr;
    {
        RefPtr<CountingTarget> target = makeRef<CountingTarget>();
        auto r = makeRef<HttpRequest>();
        r->setUrl(server.url("/avatar"));
        r->setResponseCallback(target.get(), [&](HttpClient*, HttpResponse* response) {
            aliveInCallback = CountingTarget::alive;
            targetInCallback = response->getHttpRequest()->getTarget();
        });
        client.send(r);
    }  // the sender lets go of target and request at once
    // Holds at whatever stage the transfer is by now: the request kept by the client is the only
    // thing left that can own the target.
    EXPECT_EQ(CountingTarget::alive, 1);
    ASSERT_TRUE(waitFor([&] { return client.readyResponseCount() == 1; }));
    EXPECT_EQ(CountingTarget::alive, 1);
    client.dispatchResponses();
    EXPECT_EQ(aliveInCallback, 1);
    // Only compared with null, never followed: the target is gone once dispatchResponses has
    // returned.
    EXPECT_NE(targetInCallback, nullptr);
    EXPECT_EQ(CountingTarget::alive, 0);
}

// A retry: the callback sends the same request again, answered by the same target.
TEST_F(HttpClientTest, RequestSentAgainFromItsCallbackKeepsItsTargetUntilTheSecondAnswer) {
    LocalHttpServer server;
    CountingTarget::alive = 0;
    int aliveAtRetryAnswer = -1;
    {
        RefPtr<CountingTarget> target = makeRef<CountingTarget>();
        auto r = makeRef<HttpRequest>();
        r->setUrl(server.url("/retry"));
        CountingTarget* raw = target.get();
        // The callback gets a plain pointer, copied because `raw` ends with the block. Capturing a
        // RefPtr would keep the target alive by itself and hide whether the request does so.
        r->setResponseCallback(raw, [&, raw](HttpClient* from, HttpResponse* response) {
            HttpRequest* again = response->getHttpRequest();
            // Replaced before the resend, so the second answer runs the inner callback, which
            // sends nothing, and the chain ends after two.
            again->setResponseCallback(raw, [&](HttpClient*, HttpResponse*) {
                aliveAtRetryAnswer = CountingTarget::alive;
                delivered.emplace_back();
            });
            from->send(RefPtr<HttpRequest>(again));
            delivered.emplace_back();
        });
        client.send(r);
    }
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_EQ(CountingTarget::alive, 1);  // held by the request in flight again
    ASSERT_TRUE(deliverUntil(2));
    EXPECT_EQ(aliveAtRetryAnswer, 1);
    EXPECT_EQ(CountingTarget::alive, 0);
}

TEST_F(HttpClientTest, CallbackCanSendTheNextRequest) {
    LocalHttpServer server(echoTarget);
    auto second = request(HttpRequest::Type::Get, server.url("/second"), "second");
    auto first = makeRef<HttpRequest>();
    first->setUrl(server.url("/first"));
    // Adds an empty entry for the first answer, so the second response is found at index 1.
    first->setResponseCallback(nullptr, [&](HttpClient* from, HttpResponse*) {
        delivered.emplace_back();
        from->send(second);
    });
    client.send(first);
    ASSERT_TRUE(deliverUntil(2));
    EXPECT_EQ(delivered[1].tag, "second");
    EXPECT_EQ(delivered[1].body, "GET /second");
}

TEST_F(HttpClientTest, ServerThatNeverAnswersFailsAfterTheReadTimeout) {
    LocalHttpServer server([](const RecordedRequest&) { return Reply::hang(); });
    // Well below the 30 seconds of the guard, so the failure comes from the client and not from
    // waitFor giving up.
    Settings::instance().setHttpReadTimeout(1.0);
    send(HttpRequest::Type::Post, server.url("/slow"), "slow");
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_FALSE(delivered[0].succeeded);
    EXPECT_EQ(delivered[0].code, 0);
    EXPECT_FALSE(delivered[0].error.empty());
}

TEST_F(HttpClientTest, AnAnswerThatStopsMidBodyFailsAtTheReadTimeoutAfterItsLastByte) {
    testsupport::FaultyFileServer server;
    server.addFile("big.txt", std::string(100000, 'x'));
    server.setPlan([](const testsupport::FileRequest&) {
        return testsupport::Fault{testsupport::Fault::Kind::StallAfter, 3000, 200};
    });
    Settings::instance().setHttpReadTimeout(1.0);
    send(HttpRequest::Type::Get, server.base() + "/vonaro/resources/big.txt", "stalled");
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_FALSE(delivered[0].succeeded);
    // Ended by the watch on the last byte, not by curl's averaged low-speed check, which
    // comes seconds after the time-out once bytes have been received.
    EXPECT_EQ(delivered[0].error.rfind(engine::StallWatch::kMessage, 0), 0u) << delivered[0].error;
}

// Settings accept any positive number of seconds; one past what a whole number of
// seconds can hold must still mean "wait long", not wrap into a short time-out.
TEST_F(HttpClientTest, HugeReadTimeoutStillWaitsForASlowAnswer) {
    LocalHttpServer server([](const RecordedRequest&) {
        // Longer than a time-out of one or two seconds, so a value that wrapped into something
        // that short would fail the request.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        return Reply::answer(200, "late");
    });
    // In C++ the result of converting a double this large to an integer type is undefined, so the
    // value has to be limited before it is converted.
    Settings::instance().setHttpReadTimeout(1e300);
    Settings::instance().setHttpConnectTimeout(1e300);
    send(HttpRequest::Type::Get, server.url("/late"), "late");
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_TRUE(delivered[0].succeeded) << delivered[0].error;
    EXPECT_EQ(delivered[0].body, "late");
}

TEST_F(HttpClientTest, ServerThatNeverAcceptsFailsAfterTheConnectTimeout) {
    testsupport::UnacceptedPort stalled;
    // A fraction on purpose: cut to whole seconds it would be 0, which libcurl takes as its
    // default connect time-out of 300 seconds, and the guard would run out first.
    Settings::instance().setHttpConnectTimeout(0.3);
    send(HttpRequest::Type::Get, stalled.url("/"), "stalled");
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_FALSE(delivered[0].succeeded);
    EXPECT_FALSE(delivered[0].error.empty());
}

TEST_F(HttpClientTest, DroppedConnectionIsAFailure) {
    LocalHttpServer server([](const RecordedRequest&) { return Reply::drop(); });
    send(HttpRequest::Type::Get, server.url("/"), "dropped");
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_FALSE(delivered[0].succeeded);
    EXPECT_FALSE(delivered[0].error.empty());
}

TEST_F(HttpClientTest, ShutdownAbortsTheTransferInFlightAndDropsTheQueue) {
    LocalHttpServer server([](const RecordedRequest&) { return Reply::hang(); });
    // Without an abort the worker would wait an hour for this server.
    Settings::instance().setHttpReadTimeout(3600.0);
    CountingTarget::alive = 0;
    {
        RefPtr<CountingTarget> target = makeRef<CountingTarget>();
        // Both requests hold the target, so the count reaches 0 only when the one in flight and
        // the one in the queue have both been released.
        client.send(request(HttpRequest::Type::Get, server.url("/in-flight"), "in-flight", target.get()));
        client.send(request(HttpRequest::Type::Get, server.url("/queued"), "queued", target.get()));
    }
    // Shutdown must meet a transfer that has really started. The second request cannot have, since
    // transfers run one after the other and this server never answers.
    ASSERT_TRUE(server.waitForRequests(1));
    client.shutdown();
    // Checked without waiting: the requests must be released by the time shutdown returns.
    EXPECT_EQ(CountingTarget::alive, 0);
    client.dispatchResponses();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(server.requestCount(), 1u);

    // The client works again after a shutdown.
    LocalHttpServer answering;
    send(HttpRequest::Type::Get, answering.url("/again"), "again");
    ASSERT_TRUE(deliverUntil(1));
    EXPECT_EQ(delivered[0].tag, "again");
    EXPECT_TRUE(delivered[0].succeeded);
}

TEST_F(HttpClientTest, DestroyingAClientWithATransferInFlightJoinsItsWorker) {
    LocalHttpServer server([](const RecordedRequest&) { return Reply::hang(); });
    Settings::instance().setHttpReadTimeout(3600.0);
    CountingTarget::alive = 0;
    {
        // Lives only in this block, so its destructor runs while the server still holds the
        // connection open.
        HttpClient other;
        auto r = makeRef<HttpRequest>();
        r->setUrl(server.url("/"));
        // The temporary reference ends with this statement, which leaves the request as the
        // target's only owner. There is no callback to run.
        r->setResponseCallback(makeRef<CountingTarget>().get(), nullptr);
        other.send(r);
        ASSERT_TRUE(server.waitForRequests(1));
    }
    EXPECT_EQ(CountingTarget::alive, 0);
}

// The shared client delivers from the Director's frame, and only there.
class SharedHttpClientTest : public ::testing::Test {
protected:
    // Gives the next test a fresh Director.
    ~SharedHttpClientTest() override { engine::Director::resetInstance(); }

    // `into` is kept as a plain pointer, so the list must outlive the delivery of the response.
    void send(const std::string& url, std::vector<std::string>* into) {
        auto r = makeRef<HttpRequest>();
        r->setUrl(url);
        r->setResponseCallback(nullptr, [into](HttpClient*, HttpResponse* response) {
            const auto& data = response->getResponseData();
            into->emplace_back(data.begin(), data.end());
        });
        HttpClient::instance().send(r);
    }
};

TEST_F(SharedHttpClientTest, ResponsesArriveInMainLoopAlsoAfterTheDirectorIsReplaced) {
    LocalHttpServer server(echoTarget);
    // The first round ends by resetting the Director, so the second runs on a new instance, which
    // must deliver the shared client's responses as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> bodies;
        send(server.url("/round"), &bodies);
        ASSERT_TRUE(waitFor(
            [] { return HttpClient::instance().readyResponseCount() == 1; }));
        // The response is ready but no frame has run yet.
        EXPECT_TRUE(bodies.empty());
        engine::Director::getInstance()->mainLoop(1.f / 60);
        EXPECT_EQ(bodies, std::vector<std::string>{"GET /round"});
        engine::Director::resetInstance();
    }
}

}  // namespace

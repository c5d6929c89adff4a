// The transport's run and stop, in process.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "HttpServer.h"
#include "RawConnection.h"
#include "RequestWait.h"

namespace {

using vonaro::server::HttpRequest;
using vonaro::server::HttpResponse;
using vonaro::server::HttpServer;

HttpServer::Handler answerNothing() {
    return [](const HttpRequest&) { return HttpResponse{}; };
}

TEST(HttpServerTest, RunEndsCleanlyWhenStoppedBeforeItBeginsOrFromAnotherThread) {
    for (const bool stopFirst : {true, false}) {
        SCOPED_TRACE(stopFirst ? "stopped before serving" : "stopped from another thread");
        HttpServer server(HttpServer::Settings{}, answerNothing(), nullptr);
        ASSERT_GT(server.bind("127.0.0.1", 0), 0);
        if (stopFirst) {
            server.stop();
            EXPECT_TRUE(server.run()) << "a signal right after start is no serving error";
            continue;
        }
        std::thread stopper([&server] { server.stop(); });
        EXPECT_TRUE(server.run());
        stopper.join();
    }
}

TEST(HttpServerTest, AServerThatIsNotListeningCannotRun) {
    HttpServer server(HttpServer::Settings{}, answerNothing(), nullptr);
    EXPECT_FALSE(server.run());
}

// One thread and one standby: while the thread's request waits (a RequestWait), the standby
// answers another connection of the set; the waiting request is answered once its wait ends.
TEST(HttpServerTest, AWaitingRequestLetsAStandbyAnswerTheSetsOtherConnections) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    HttpServer::Settings settings;
    settings.threads = 1;
    settings.standbyPerSet = 1;
    HttpServer server(
        settings,
        [&](const HttpRequest& request) {
            if (request.path != "/wait") return HttpResponse::text(200, "quick");
            const vonaro::server::RequestWait waiting;
            entered.set_value();
            released.wait();
            return HttpResponse::text(200, "waited");
        },
        nullptr);
    const int port = server.bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    std::thread serving([&server] { server.run(); });
    const auto answered = [](const std::string& word) {
        return [word](const std::string& got) { return got.find(word + "\n") != std::string::npos; };
    };
    servertest::RawConnection waiting(port);
    servertest::RawConnection quick(port);
    ASSERT_TRUE(waiting.send("GET /wait HTTP/1.1\r\nHost: a\r\n\r\n"));
    ASSERT_EQ(entered.get_future().wait_for(servertest::RawConnection::kBound), std::future_status::ready);
    ASSERT_TRUE(quick.send("GET /quick HTTP/1.1\r\nHost: a\r\n\r\n"));
    bool closed = false;
    EXPECT_NE(quick.receive(closed, answered("quick")).find("quick\n"), std::string::npos)
        << "answered while the only thread waits";
    release.set_value();
    EXPECT_NE(waiting.receive(closed, answered("waited")).find("waited\n"), std::string::npos);
    server.stop();
    serving.join();
}

}  // namespace

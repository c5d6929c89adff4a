// The transport's run and stop, in process.

#include <gtest/gtest.h>

#include <thread>

#include "HttpServer.h"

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

}  // namespace

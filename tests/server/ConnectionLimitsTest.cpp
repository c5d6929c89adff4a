// Connections that hold the server without finishing a request: idle ones, clients that send
// a byte at a time, more connections than the limit. Raw sockets on 127.0.0.1 against a
// server started with short deadlines; every wait is on a socket event with a bound.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ApiClient.h"
#include "RawConnection.h"
#include "ServerProcess.h"
#include "support/TempFolder.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr auto kBound = RawConnection::kBound;

// Complete HTTP answers (headers and Content-Length body) at the start of `bytes`.
size_t answersIn(const std::string& bytes) {
    size_t count = 0;
    size_t at = 0;
    while (true) {
        const size_t end = bytes.find("\r\n\r\n", at);
        if (end == std::string::npos) return count;
        const size_t length = bytes.find("Content-Length: ", at);
        if (length == std::string::npos || length > end) return count;
        const size_t bodyEnd = end + 4 + std::stoul(bytes.substr(length + 16));
        if (bodyEnd > bytes.size()) return count;
        ++count;
        at = bodyEnd;
    }
}

void raiseOpenFileLimit() {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, 1200u) << "the test needs 1,000 sockets and the server's own";
}

const std::string kProbe = "POST /vonaro/vonaro_api.php HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n\r\napi=A";

TEST(ConnectionLimitsTest, IdleAndSlowConnectionsDoNotKeepOthersFromBeingAnswered) {
    raiseOpenFileLimit();
    // Long enough that opening the 1,000 connections on a busy machine ends well before
    // the first deadline, so the normal client's first request meets all of them open.
    constexpr auto kRequestDeadline = milliseconds(5000);
    constexpr auto kIdleDeadline = milliseconds(5000);
    TempFolder data;
    // Four threads: with a thread per connection, a handful of slow clients would be enough
    // to stop the server.
    ServerProcess server(data.path(), {"--threads", "4", "--request-timeout", "5", "--idle-timeout", "5"});
    ASSERT_TRUE(server.ready()) << server.output() << server.log();
    const ApiClient client(server.port());

    // 500 idle connections, 250 sending their headers a byte a tick, 250 sending whole
    // headers and then the body a byte a tick.
    struct Held {
        std::unique_ptr<RawConnection> connection;
        std::string toSend;   // what is still to go, a byte a tick (empty: an idle one)
        Clock::time_point started;  // before connecting
        Clock::time_point closedAt{};
    };
    std::vector<Held> held;
    const std::string slowBody(200, 'x');
    for (int i = 0; i < 1000; ++i) {
        // The clock is read before connecting: the server may accept, and start the idle
        // deadline, before connect() returns here.
        const Clock::time_point started = Clock::now();
        Held h{std::make_unique<RawConnection>(server.port()), {}, started};
        ASSERT_TRUE(h.connection->connected()) << i << ": " << std::strerror(errno);
        if (i % 4 == 1) h.toSend = kProbe;
        if (i % 4 == 3) {
            ASSERT_TRUE(h.connection->send("POST /vonaro/vonaro_api.php HTTP/1.1\r\nContent-Length: 200\r\n\r\n"));
            h.toSend = slowBody;
        }
        held.push_back(std::move(h));
    }

    size_t open = held.size();
    size_t answeredWhileAllOpen = 0;
    const auto until = Clock::now() + kBound;
    while (open > 0 && Clock::now() < until) {
        // A tick: the next byte of every slow client, then a normal client's requests.
        for (Held& h : held) {
            if (h.closedAt != Clock::time_point{} || h.toSend.empty()) continue;
            h.connection->send(h.toSend.substr(0, 1));
            h.toSend.erase(0, 1);
        }
        const bool allOpen = open == held.size();
        const Reply probe = client.post({{"api", "A"}});
        EXPECT_EQ(probe.status, 200) << "a normal client is answered while " << open << " connections are held";
        if (allOpen && probe.status == 200) ++answeredWhileAllOpen;

        // Until the next tick, note every held connection the server closes.
        const auto tickEnd = Clock::now() + milliseconds(500);
        while (open > 0 && Clock::now() < tickEnd) {
            std::vector<pollfd> watched;
            std::vector<Held*> owners;
            for (Held& h : held) {
                if (h.closedAt != Clock::time_point{}) continue;
                watched.push_back({h.connection->fd(), POLLIN, 0});
                owners.push_back(&h);
            }
            const auto left = std::chrono::duration_cast<milliseconds>(tickEnd - Clock::now()).count();
            if (::poll(watched.data(), watched.size(), static_cast<int>(std::max<long long>(left, 1))) <= 0) continue;
            for (size_t i = 0; i < watched.size(); ++i) {
                if (watched[i].revents == 0) continue;
                char byte = 0;
                const ssize_t n = ::recv(watched[i].fd, &byte, 1, 0);
                EXPECT_LE(n, 0) << "a request that never arrived whole got an answer";
                owners[i]->closedAt = Clock::now();
                --open;
            }
        }
    }
    EXPECT_GT(answeredWhileAllOpen, 0u) << "no request was answered while all 1,000 connections were held";
    ASSERT_EQ(open, 0u) << "connections still open after the deadlines";
    EXPECT_TRUE(server.waitForLog("past the request deadline")) << "the cuts are logged";
    for (size_t i = 0; i < held.size(); ++i) {
        const auto lasted = held[i].closedAt - held[i].started;
        const bool idle = i % 2 == 0;
        EXPECT_GE(lasted, idle ? kIdleDeadline : kRequestDeadline) << "connection " << i << " closed before its deadline";
        if (!idle) {
            EXPECT_FALSE(held[i].toSend.empty()) << "slow client " << i << " finished its request";
        }
    }
    EXPECT_EQ(client.post({{"api", "A"}}).status, 200) << "the server still answers afterwards";
}

TEST(ConnectionLimitsTest, ConnectionsPastTheLimitAreAnswered503AndClosed) {
    TempFolder data;
    ServerProcess server(data.path(), {"--max-connections", "20", "--idle-timeout", "60"});
    ASSERT_TRUE(server.ready()) << server.output() << server.log();
    std::vector<std::unique_ptr<RawConnection>> held;
    bool closed = false;
    // Each answered once, so all 20 are accepted and open (several threads accept at once, so
    // connections merely queued could be taken in another order).
    for (int i = 0; i < 20; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(held.back()->send(kProbe));
        const std::string answer =
            held.back()->receive(closed, [](const std::string& got) { return answersIn(got) == 1; });
        ASSERT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << "connection " << i << ": " << answer;
    }

    const RawConnection extra(server.port());
    const std::string refusal = extra.receive(closed);
    EXPECT_EQ(refusal.rfind("HTTP/1.1 503 ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("too many connections"), std::string::npos) << refusal;
    EXPECT_TRUE(closed);

    // Connections within the limit are served as before, again.
    ASSERT_TRUE(held[0]->send(kProbe));
    const std::string answer = held[0]->receive(closed, [](const std::string& got) { return answersIn(got) == 1; });
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;

    // Once one goes, a new connection is answered (the server may not have seen the close
    // yet when the first tries come).
    held.pop_back();
    std::string status;
    for (int attempt = 0; attempt < 1000 && status != "200"; ++attempt) {
        const RawConnection next(server.port());
        ASSERT_TRUE(next.send(kProbe));
        const std::string reply = next.receive(closed, [](const std::string& got) { return answersIn(got) == 1; });
        status = reply.substr(9, 3);
    }
    EXPECT_EQ(status, "200");
}

TEST(ConnectionLimitsTest, KeepAliveAnswersPipelinedRequestsInOrderAndClosesWhenIdle) {
    TempFolder data;
    ServerProcess server(data.path(), {"--idle-timeout", "0.5"});
    ASSERT_TRUE(server.ready()) << server.output() << server.log();
    const RawConnection connection(server.port());
    const auto started = Clock::now();
    ASSERT_TRUE(connection.send(kProbe + "GET /healthz HTTP/1.1\r\n\r\nHEAD /healthz HTTP/1.1\r\n\r\n"));
    bool closed = false;
    const std::string answers = connection.receive(closed);
    EXPECT_TRUE(closed) << "the idle connection was not closed";
    EXPECT_GE(Clock::now() - started, milliseconds(500));
    const size_t probe = answers.find("VONARO-API/1.0");
    const size_t health = answers.find("ok\n");
    const size_t head = answers.rfind("HTTP/1.1 200 OK");
    ASSERT_NE(probe, std::string::npos) << answers;
    ASSERT_NE(health, std::string::npos) << answers;
    EXPECT_LT(probe, health);
    EXPECT_GT(head, health) << "the HEAD answer comes last";
    EXPECT_EQ(answers.substr(head).find("ok\n"), std::string::npos) << "a HEAD answer has no body";
    EXPECT_NE(answers.substr(head).find("Content-Length: 3\r\n"), std::string::npos) << answers.substr(head);
}

// Answers of pipelined requests go out together; a request still arriving behind them does
// not hold them back.
TEST(ConnectionLimitsTest, PipelinedAnswersAreNotHeldBackByARequestStillArriving) {
    TempFolder data;
    ServerProcess server(data.path());
    ASSERT_TRUE(server.ready()) << server.output() << server.log();
    const RawConnection connection(server.port());
    ASSERT_TRUE(connection.send(kProbe + "GET /healthz HTTP/1.1\r\n\r\nGET /heal"));
    bool closed = false;
    const std::string first = connection.receive(closed, [](const std::string& got) { return answersIn(got) == 2; });
    ASSERT_EQ(answersIn(first), 2u) << first;
    EXPECT_LT(first.find("VONARO-API/1.0"), first.find("ok\n"));
    ASSERT_TRUE(connection.send("thz HTTP/1.1\r\nConnection: close\r\n\r\n"));
    const std::string last = connection.receive(closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(answersIn(last), 1u) << last;
    EXPECT_NE(last.find("ok\n"), std::string::npos) << last;
}

TEST(ConnectionLimitsTest, AnAnswerTheClientStopsTakingIsCutAtTheWriteDeadline) {
    TempFolder data;
    ServerProcess server(data.path(), {"--request-timeout", "1"});
    ASSERT_TRUE(server.ready()) << server.output() << server.log();
    // The 1.2 MB song asked for 20 times and nothing read: more than the kernel's buffers
    // take, so an answer stalls.
    constexpr size_t kAsked = 20;
    const RawConnection stalled(server.port());
    std::string requests;
    for (size_t i = 0; i < kAsked; ++i) requests += "GET /vonaro/resources/morning_trail.mp3 HTTP/1.1\r\n\r\n";
    ASSERT_TRUE(stalled.send(requests));
    EXPECT_TRUE(server.waitForLog(", 1 past the write deadline")) << server.log();
    bool closed = false;
    const std::string got = stalled.receive(closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(got.rfind("HTTP/1.1 200 ", 0), 0u);
    EXPECT_LT(got.size(), kAsked * 1172736u) << "every answer went out";
}

TEST(ConnectionLimitsTest, AClientThatEndsItsSideAfterTheRequestStillGetsTheAnswer) {
    TempFolder data;
    ServerProcess server(data.path());
    ASSERT_TRUE(server.ready()) << server.output() << server.log();
    const RawConnection connection(server.port());
    ASSERT_TRUE(connection.send(kProbe));
    ASSERT_EQ(::shutdown(connection.fd(), SHUT_WR), 0);
    bool closed = false;
    const std::string answer = connection.receive(closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(answersIn(answer), 1u) << answer;
    EXPECT_NE(answer.find("VONARO-API/1.0"), std::string::npos) << answer;
}

TEST(ConnectionLimitsTest, ThousandsOfPipelinedRequestsInOneWriteAreAllAnswered) {
    TempFolder data;
    ServerProcess server(data.path());
    ASSERT_TRUE(server.ready()) << server.output() << server.log();
    const RawConnection connection(server.port());
    constexpr size_t kRequests = 5000;
    std::string burst;
    for (size_t i = 0; i < kRequests; ++i) burst += "GET /healthz HTTP/1.1\r\n\r\n";
    burst += "GET /healthz HTTP/1.1\r\nConnection: close\r\n\r\n";
    ASSERT_TRUE(connection.send(burst));
    bool closed = false;
    const std::string answers = connection.receive(closed);
    EXPECT_TRUE(closed) << "the last request asked to close";
    EXPECT_EQ(answersIn(answers), kRequests + 1);
}

}  // namespace
}  // namespace servertest

// The transport under a flood of short connections, in process: several sets accepting and
// closing at once under the connection cap, the reaper cutting a stuck connection meanwhile,
// and a stop in the middle of the flood. Every wait is on a socket or a thread, with a bound.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HttpServer.h"
#include "RawConnection.h"

namespace {

using vonaro::server::HttpRequest;
using vonaro::server::HttpResponse;
using vonaro::server::HttpServer;
using servertest::RawConnection;
using Clock = std::chrono::steady_clock;

constexpr size_t kCap = 12;  // far fewer than the flood's connections in flight
const std::string kRequest = "GET /a HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";

// A server of many small sets (each accepts and closes on its own threads), serving in a
// thread of its own; the sampler records the most connections it ever saw open.
class FloodedServer {
public:
    explicit FloodedServer(std::chrono::milliseconds requestTimeout = std::chrono::milliseconds(10000)) {
        HttpServer::Settings settings;
        settings.threads = 8;
        settings.threadsPerSet = 2;
        settings.maxConnections = kCap;
        settings.requestTimeout = requestTimeout;
        server_ = std::make_unique<HttpServer>(
            settings, [](const HttpRequest&) { return HttpResponse::text(200, "fine"); }, nullptr);
        port_ = server_->bind("127.0.0.1", 0);
        if (port_ > 0) serving_ = std::async(std::launch::async, [this] { return server_->run(); });
        sampler_ = std::thread([this] {
            while (!sampled_) {
                mostOpen_ = std::max(mostOpen_.load(), server_->openConnections());
                std::this_thread::yield();
            }
        });
    }
    ~FloodedServer() { destroy(); }
    FloodedServer(const FloodedServer&) = delete;
    FloodedServer& operator=(const FloodedServer&) = delete;

    [[nodiscard]] int port() const { return port_; }
    HttpServer& server() { return *server_; }
    [[nodiscard]] size_t mostOpen() const { return mostOpen_; }
    // Stops the server; true when run() returned true within the bound.
    bool stopAndWait() {
        server_->stop();
        if (serving_.wait_for(RawConnection::kBound) != std::future_status::ready) return false;
        return serving_.get();
    }
    // Stops it if it still serves and lets the listener go: clients left in its queue are reset.
    void destroy() {
        if (!server_) return;
        sampled_ = true;
        sampler_.join();
        if (serving_.valid()) stopAndWait();
        server_.reset();
    }

private:
    std::unique_ptr<HttpServer> server_;
    int port_ = -1;
    std::future<bool> serving_;
    std::atomic<bool> sampled_{false};
    std::atomic<size_t> mostOpen_{0};
    std::thread sampler_;
};

// What the flood's clients got: each connection one answer, then the close.
struct FloodCounts {
    std::atomic<size_t> served{0};
    std::atomic<size_t> refused{0};  // 503 past the cap
    std::atomic<size_t> other{0};    // anything else: no answer, a wrong one, no close
};

// `clients` threads each open connections one after another and read each to its close,
// `each` times or, with each = 0, until `until` is set.
std::vector<std::thread> flood(int port, size_t clients, size_t each, FloodCounts& counts,
                               const std::atomic<bool>* until = nullptr) {
    std::vector<std::thread> threads;
    for (size_t c = 0; c < clients; ++c) {
        threads.emplace_back([=, &counts] {
            for (size_t i = 0; each == 0 ? !until->load() : i < each; ++i) {
                const RawConnection connection(port);
                bool closed = false;
                const std::string got = connection.send(kRequest) ? connection.receive(closed) : "";
                if (until != nullptr && until->load()) return;  // the stop may cut it anywhere
                if (closed && got.rfind("HTTP/1.1 200 ", 0) == 0 && got.find("fine\n") != std::string::npos) {
                    ++counts.served;
                } else if (closed && got.rfind("HTTP/1.1 503 ", 0) == 0 &&
                           got.find("too many connections") != std::string::npos) {
                    ++counts.refused;
                } else {
                    ++counts.other;
                }
            }
        });
    }
    return threads;
}

void joinAll(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads) thread.join();
}

TEST(AcceptFloodTest, ManySetsAcceptAndCloseAtOnceWithinTheCap) {
    FloodedServer flooded;
    ASSERT_GT(flooded.port(), 0);
    FloodCounts counts;
    std::vector<std::thread> clients = flood(flooded.port(), 32, 60, counts);
    joinAll(clients);
    EXPECT_EQ(counts.other, 0u) << "every connection is answered 200 or 503, then closed";
    EXPECT_GT(counts.served, 0u);
    EXPECT_EQ(counts.served + counts.refused, 32u * 60u);
    EXPECT_LE(flooded.mostOpen(), kCap) << "open connections never pass the cap";
    // Every client read its connection to the close, and a connection is counted out first.
    ASSERT_EQ(flooded.server().openConnections(), 0u) << "left open";

    // The cap's room is all given back: kCap connections held at once are all served.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (size_t i = 0; i < kCap; ++i) held.push_back(std::make_unique<RawConnection>(flooded.port()));
    for (auto& connection : held) {
        bool closed = false;
        ASSERT_TRUE(connection->send(kRequest));
        EXPECT_EQ(connection->receive(closed).rfind("HTTP/1.1 200 ", 0), 0u);
    }
}

TEST(AcceptFloodTest, TheReaperCutsStuckConnectionsDuringAFlood) {
    constexpr auto kDeadline = std::chrono::milliseconds(300);
    FloodedServer flooded(kDeadline);
    ASSERT_GT(flooded.port(), 0);
    // Stuck: half a request each, on descriptors in several shards of the table.
    const auto sent = Clock::now();
    std::vector<std::unique_ptr<RawConnection>> stuck;
    for (int i = 0; i < 4; ++i) {
        stuck.push_back(std::make_unique<RawConnection>(flooded.port()));
        ASSERT_TRUE(stuck.back()->send("GET /a HTTP/1.1\r\nHo"));
    }
    std::atomic<bool> done{false};
    FloodCounts counts;
    std::vector<std::thread> clients = flood(flooded.port(), 8, 0, counts, &done);
    for (auto& connection : stuck) {
        bool closed = false;
        const std::string got = connection->receive(closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(got, "") << "a connection past its deadline gets no answer";
        EXPECT_GE(Clock::now() - sent, kDeadline);
    }
    done = true;
    joinAll(clients);
    EXPECT_GT(counts.served, 0u) << "the flood was served meanwhile";
    EXPECT_EQ(counts.other, 0u);
}

TEST(AcceptFloodTest, AStopDuringAFloodOfConnectsEndsRunAndClosesEveryConnection) {
    FloodedServer flooded;
    ASSERT_GT(flooded.port(), 0);
    std::atomic<bool> stopping{false};
    FloodCounts counts;
    std::vector<std::thread> clients = flood(flooded.port(), 16, 0, counts, &stopping);
    // The flood is under way once some of it has been served.
    const auto until = Clock::now() + RawConnection::kBound;
    while (counts.served < 200 && Clock::now() < until) std::this_thread::yield();
    ASSERT_GE(counts.served, 200u);
    EXPECT_EQ(counts.other, 0u);
    stopping = true;
    EXPECT_TRUE(flooded.stopAndWait()) << "run() returns while connections keep coming";
    EXPECT_EQ(flooded.server().openConnections(), 0u) << "run() closed every connection it had";
    flooded.destroy();
    joinAll(clients);
}

// Out of descriptors, the listener stops being taken from ("accept paused"), and the
// connections left in its queue are served once descriptors are free again.
TEST(AcceptFloodTest, OutOfDescriptorsAcceptingPausesAndResumesOnceSomeAreFree) {
    FloodedServer flooded;
    ASSERT_GT(flooded.port(), 0);
    {
        // Serving (its epoll sets made) before the descriptors run out.
        const RawConnection first(flooded.port());
        bool closed = false;
        ASSERT_TRUE(first.send(kRequest));
        ASSERT_EQ(first.receive(closed).rfind("HTTP/1.1 200 ", 0), 0u);
    }
    // Standard error into a pipe, to see the pause without opening anything.
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_CLOEXEC | O_NONBLOCK), 0);
    const int savedError = dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    ASSERT_EQ(dup2(errors[1], STDERR_FILENO), STDERR_FILENO);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(savedError) + 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd = dup(errors[0]); fd >= 0; fd = dup(errors[0])) filler.push_back(fd);
    ::close(filler.back());  // room for the client's socket alone
    filler.pop_back();
    const RawConnection client(flooded.port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(kRequest));

    std::string said;
    const auto until = Clock::now() + RawConnection::kBound;
    while (said.find("accept paused") == std::string::npos && Clock::now() < until) {
        pollfd readable{errors[0], POLLIN, 0};
        if (::poll(&readable, 1, 1000) <= 0) continue;
        char chunk[256];
        const ssize_t got = ::read(errors[0], chunk, sizeof chunk);
        if (got > 0) said.append(chunk, static_cast<size_t>(got));
    }
    for (const int fd : filler) ::close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ::close(errors[0]);
    ::close(errors[1]);
    EXPECT_NE(said.find("vonaro-server: accept paused: "), std::string::npos) << said;

    bool closed = false;
    const std::string answer = client.receive(closed);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << "served once descriptors were free: " << answer;
    EXPECT_TRUE(closed);
}

}  // namespace

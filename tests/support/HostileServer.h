#pragma once
// A server on 127.0.0.1 (a free port) that answers the game's requests badly on purpose, in
// one mode for its whole life: for API requests (POST), song files (HEAD and GET under
// "/vonaro/resources/") and pictures (any other GET). Each connection is served on a thread
// of its own, so a stalled one never holds the next; the destructor wakes and joins them all.
// It counts the body bytes it has sent, so a test can tell how far the game let it go.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

enum class HostileMode {
    EndlessBody,         // HEAD tells kAnnouncedBytes truly; the GET body never ends
    EndlessUnannounced,  // HEAD tells no length; the GET body never ends
    LyingLength,         // HEAD tells kAnnouncedBytes; GET sends four times as many (and says so)
    HugeLength,          // HEAD and GET tell 10^13 bytes; the body never ends
    Drip,                // the headers, then one body byte a second
    NeverAnswers,        // reads the request, never writes a byte
    HugeAnswer,          // a 10 MB answer (API and picture)
    ManyRows,            // an API answer of 100,000 short rows
    RedirectLoop,        // every request is sent back to itself (302)
    OutOfRange,          // a song row whose best score is -99999999999999999999
    PictureBomb,         // a 65-byte PNG that claims 60000 x 60000 pixels
};

class HostileServer {
public:
    static constexpr std::int64_t kAnnouncedBytes = 200 * 1000;
    static constexpr std::int64_t kHugeLength = 10'000'000'000'000;
    static constexpr std::size_t kHugeAnswerBytes = 10 * 1000 * 1000;
    static constexpr int kManyRows = 100'000;

    explicit HostileServer(HostileMode mode);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    [[nodiscard]] std::string base() const;  // "http://127.0.0.1:PORT"
    // Body bytes sent so far over every connection.
    [[nodiscard]] std::int64_t bodyBytesSent() const { return sent_.load(); }
    // Requests whose head has been read.
    [[nodiscard]] int requestCount() const { return requests_.load(); }

    // Names of the modes, for test traces and log lines.
    static const char* name(HostileMode mode);

private:
    void acceptLoop();
    void serve(int fd);
    void answer(int fd, const std::string& method, const std::string& target);
    // Sends `bytes` of filler (0: without end) until the peer goes or the server stops.
    void stream(int fd, std::int64_t bytes);
    void drip(int fd);
    void holdUntilStopped();
    bool sendBody(int fd, const std::string& bytes);

    HostileMode mode_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<std::int64_t> sent_{0};
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<std::thread> connections_;
    std::vector<int> fds_;
    std::thread acceptor_;
};

// A PNG signature and header chunk (with its CRC) claiming `width` x `height`, a tiny data
// chunk and an IEND.
std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height);

}  // namespace testsupport

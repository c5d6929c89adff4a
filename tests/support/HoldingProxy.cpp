/*
 * Relays each client connection to the upstream server on its own thread and can pause one answer
 * partway through its body. acceptLoop() starts a relay() per connection; relay() forwards client
 * bytes, lets noteRequests() pick the request heads out of them, and sends answers back through
 * passAnswer(). holdAnswer() arms a hold that the first matching GET takes over into its
 * Connection, which only that relay thread touches. The test and the threads meet in the mutex_
 * fields and in two pipes, one for stop and one for release, whose bytes are never read and so
 * stay visible to every poll.
 */
#include "support/HoldingProxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/LoopbackSocket.h"

namespace testsupport {
namespace {

constexpr const char* kHeadEnd = "\r\n\r\n";
constexpr std::size_t kChunk = 64 * 1024;

// The Content-Length of a head, 0 without one.
std::int64_t bodyLength(const std::string& head) {
    std::string lowered(head);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading line break ties the match to the start of a header line, so a longer name that
    // merely ends in "content-length" is not taken.
    const std::string name = "\r\ncontent-length:";
    const std::size_t at = lowered.find(name);
    return at == std::string::npos ? 0 : std::strtoll(head.c_str() + at + name.size(), nullptr, 10);
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Receives at most `limit` bytes into `into`; false once the peer has closed or failed.
bool receive(int fd, std::string& into, std::size_t limit) {
    char buffer[kChunk];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, std::min(limit, sizeof buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // Replaces what `into` held, so callers can reuse one string for each read.
        into.assign(buffer, static_cast<std::size_t>(n));
        return true;
    }
}

// A hang-up or error counts as readable too, so that the following recv reports it and the relay
// ends instead of polling in a tight loop.
bool readable(const pollfd& fd) { return (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

std::uint16_t portOf(const std::string& base) {
    const std::size_t colon = base.rfind(':');
    const long port = colon == std::string::npos ? 0 : std::strtol(base.c_str() + colon + 1, nullptr, 10);
    if (port <= 0 || port > 65535) throw std::runtime_error("HoldingProxy: no port in " + base);
    return static_cast<std::uint16_t>(port);
}

}  // namespace

// One relayed connection: what is known of its requests and of the held answer.
struct HoldingProxy::Connection {
    std::string requestBytes;           // client bytes not yet read as whole requests
    std::int64_t requestBodyLeft = 0;   // body bytes of the current request still to pass
    bool holding = false;               // its answer is the one to hold
    std::int64_t holdBytes = 0;         // after this many body bytes
    std::string answerHead;             // the held answer's head as far as it came
    std::int64_t answerBodyPassed = 0;  // the held answer's body bytes passed on
};

HoldingProxy::HoldingProxy(const std::string& upstreamBase) : upstreamPort_(portOf(upstreamBase)) {
    listenFd_ = listenOnLoopback("HoldingProxy", port_);
    if (::pipe2(stopFds_, O_CLOEXEC) != 0 || ::pipe2(releaseFds_, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("HoldingProxy: pipe: ") + std::strerror(errno));
    }
    // The socket and both pipes must exist before this thread starts, as it and the relays it
    // spawns poll them.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HoldingProxy::~HoldingProxy() {
    const char stop = 'x';
    // One byte is enough for the accept loop and all relays, since none of them takes it out of
    // the pipe.
    while (::write(stopFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    // The accept loop adds no connection once it has seen the stop.
    acceptThread_.join();
    for (std::thread& connection : connections_) connection.join();
    // Closed only after every thread has been joined, so no thread can still be polling these
    // descriptors.
    for (const int fd : {listenFd_, stopFds_[0], stopFds_[1], releaseFds_[0], releaseFds_[1]}) ::close(fd);
}

std::string HoldingProxy::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<FileRequest> HoldingProxy::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void HoldingProxy::holdAnswer(const std::string& pathEnd, std::int64_t bodyBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdPath_ = pathEnd;
    holdBytes_ = bodyBytes;
    // The hold applies to request heads noted from now on, so call this before the download
    // starts.
    holdArmed_ = true;
}

bool HoldingProxy::waitForHold(int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return held_; });
}

void HoldingProxy::release() {
    const char go = 'x';
    // The byte stays in the pipe: a release that comes before the hold is reached makes the later
    // wait end at once.
    while (::write(releaseFds_[1], &go, 1) < 0 && errno == EINTR) {
    }
}

void HoldingProxy::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (readable(fds[1])) return;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back([this, client] { relay(client); });
    }
}

void HoldingProxy::relay(int client) {
    const int upstream = connectToLoopback(upstreamPort_);
    Connection connection;
    std::string bytes;
    // If the upstream connection failed, the loop is skipped and the client just sees its
    // connection close.
    while (upstream >= 0) {
        pollfd fds[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (readable(fds[2])) break;
        if (readable(fds[0])) {
            if (!receive(client, bytes, kChunk) || !sendAll(upstream, bytes)) break;
            connection.requestBytes += bytes;
            // Runs before this thread reads any answer to these bytes, so a hold is in place
            // before the answer's first byte is passed on.
            noteRequests(connection);
        }
        if (readable(fds[1]) && !passAnswer(connection, upstream, client)) break;
    }
    if (upstream >= 0) ::close(upstream);
    ::close(client);
}

void HoldingProxy::noteRequests(Connection& connection) {
    std::string& pending = connection.requestBytes;
    for (;;) {
        // Drops what has arrived of the current request's body, so that body bytes are not
        // searched for a head. With 10 bytes left and 4 received, 6 remain and the loop returns;
        // if 30 more arrive, 6 are dropped and the other 24 are read as the next request.
        const auto skipped = static_cast<std::size_t>(
            std::min<std::int64_t>(connection.requestBodyLeft, static_cast<std::int64_t>(pending.size())));
        pending.erase(0, skipped);
        connection.requestBodyLeft -= static_cast<std::int64_t>(skipped);
        const std::size_t end = pending.find(kHeadEnd);
        if (connection.requestBodyLeft > 0 || end == std::string::npos) return;
        const std::string head = pending.substr(0, end + std::strlen(kHeadEnd));
        pending.erase(0, head.size());
        // Set before the head is parsed, so the body of a malformed request is skipped as well.
        connection.requestBodyLeft = bodyLength(head);
        FileRequest request;
        if (!parseRequestHead(head, &request)) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        if (holdArmed_ && request.method == "GET" && endsWith(request.path, holdPath_)) {
            // Disarmed under the same lock as the check, so two connections asking for the same
            // file cannot both be held.
            holdArmed_ = false;
            connection.holding = true;
            connection.holdBytes = holdBytes_;
        }
    }
}

// Passes what the server sent on to the client. The held answer goes a byte at a time until
// its head is complete, then never past the body bytes to hold; there it waits for the
// release. False once either side has gone.
bool HoldingProxy::passAnswer(Connection& connection, int upstream, int client) {
    std::size_t limit = kChunk;
    const bool inHead = connection.holding && connection.answerHead.find(kHeadEnd) == std::string::npos;
    if (inHead) {
        // A larger read could bring body bytes along with the end of the head, and these would go
        // to the client uncounted.
        limit = 1;
    } else if (connection.holding) {
        // Never 0 here, because the hold ends as soon as the count is reached. For a hold at
        // 100000 bytes, receive() caps the first read at 65536, which leaves a limit of 34464.
        limit = static_cast<std::size_t>(connection.holdBytes - connection.answerBodyPassed);
    }
    std::string bytes;
    if (!receive(upstream, bytes, limit) || !sendAll(client, bytes)) return false;
    if (!connection.holding) return true;
    if (inHead) {
        connection.answerHead += bytes;
    } else {
        connection.answerBodyPassed += static_cast<std::int64_t>(bytes.size());
    }
    const bool bodyStarted = connection.answerHead.find(kHeadEnd) != std::string::npos;
    // With a hold of 0 bytes this falls through on the head's last byte, so the client has the
    // full head and no body.
    if (!bodyStarted || connection.answerBodyPassed < connection.holdBytes) return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set after the bytes were sent to the client, so waitForHold() does not report them
        // early.
        held_ = true;
    }
    changed_.notify_all();
    // Cleared first, so that after the release the rest of the answer passes in full chunks and is
    // not held again.
    connection.holding = false;
    // Blocks this connection's relay thread, which therefore reads nothing more from the server;
    // other connections go on.
    awaitRelease();
    return true;
}

void HoldingProxy::awaitRelease() {
    pollfd fds[2] = {{releaseFds_[0], POLLIN, 0}, {stopFds_[0], POLLIN, 0}};
    // Also returns on a stop, so the destructor can join a held connection without a release;
    // relay() then sees the stop in its next poll.
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace testsupport

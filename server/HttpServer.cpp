#include "HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vonaro::server {

struct HttpServer::Connection {
    Connection(int socket, int set, std::string address) : fd(socket), epollFd(set), peer(std::move(address)) {}
    const int fd;
    const int epollFd;  // the epoll set it is armed in
    const std::string peer;  // the client's address, without port
    std::string received;   // bytes of requests not yet answered
    std::string sending;    // the answer being written: status line, headers, owned body
    std::shared_ptr<const OpenFile> file;  // sent after `sending`: fileLength bytes from fileOffset
    size_t fileOffset = 0;
    size_t fileLength = 0;
    size_t sent = 0;        // of both together

    [[nodiscard]] size_t answerSize() const { return sending.size() + fileLength; }
    bool closeAfterSend = false;
    bool continueSent = false;  // "100 Continue" given for the request under way
    bool peerClosed = false;    // no more bytes will come (the peer or the reaper shut it)
    bool shutDown = false;      // the reaper ended it; guarded by its shard's lock
    std::atomic<int64_t> deadline{0};  // steady clock nanoseconds
    std::atomic<Deadline> deadlineKind{Deadline::Idle};
    // Passes the connection from the thread that arms it to the thread epoll wakes: stored
    // (release) before each arming, loaded (acquire) on each wake. The kernel orders the two
    // already; this says so in C++ terms, which race detectors understand.
    std::atomic<unsigned> handoffs{0};
};

namespace {

constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();
constexpr size_t kReadChunk = 16 * 1024;
// Answers to pipelined requests held back to go out together, up to about this many bytes.
constexpr size_t kHeldBytes = 64 * 1024;
constexpr std::chrono::milliseconds kReaperTick{50};

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 206: return "Partial Content";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 416: return "Range Not Satisfiable";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Status";
    }
}

std::string serialise(const HttpResponse& response, bool head, bool keepAlive, int minorVersion);

// The whole answer to a connection past the limit, made once.
const std::string& busyAnswer() {
    static const std::string answer =
        serialise(HttpResponse::text(503, "server busy: too many connections"), false, false, 1);
    return answer;
}

std::string serialise(const HttpResponse& response, bool head, bool keepAlive, int minorVersion) {
    std::string out;
    out.reserve(160 + (head ? 0 : response.body.size()));
    out += "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(response.contentLength()) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    if (!keepAlive) out += "Connection: close\r\n";
    if (keepAlive && minorVersion == 0) out += "Connection: keep-alive\r\n";
    out += "\r\n";
    if (!head) out += response.body;
    return out;
}

// The numeric address of a client, without its port ("127.0.0.1", "::1").
std::string addressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "-";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    }
    return text;
}

// Strips the brackets of an IPv6 address given as "[::1]".
std::string bareHost(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

}  // namespace

HttpServer::HttpServer(const Settings& settings, Handler handler, Refusals refusals)
    : settings_(settings),
      handler_(std::move(handler)),
      refusals_(std::move(refusals)),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (settings_.threads == 0) settings_.threads = 1;
    settings_.threadsPerSet = std::max<size_t>(settings_.threadsPerSet, 1);
    const size_t sets = (settings_.threads + settings_.threadsPerSet - 1) / settings_.threadsPerSet;
    for (size_t i = 0; i < sets; ++i) standbys_.push_back(std::make_unique<StandbyThreads>());
    // sendfile takes no MSG_NOSIGNAL: a file part written to a connection that its peer, or
    // the deadline check, has just shut down would raise SIGPIPE and end the process. The
    // write fails with EPIPE instead and the connection is closed like any failed one.
    std::signal(SIGPIPE, SIG_IGN);
}

HttpServer::~HttpServer() {
    closeAll();
    if (listenFd_ >= 0) ::close(listenFd_);
    for (const int fd : epollFds_) ::close(fd);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

int HttpServer::bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string portText = std::to_string(port);
    if (getaddrinfo(bareHost(host).c_str(), portText.c_str(), &hints, &found) != 0) return -1;
    for (addrinfo* address = found; address != nullptr && listenFd_ < 0; address = address->ai_next) {
        const int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              address->ai_protocol);
        if (fd < 0) continue;
        // SO_REUSEADDR only: a restart may take the port while old connections linger, but a
        // second server on a port already listened on fails.
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Answers go out in one write; without this, Nagle's algorithm and the peer's delayed
        // acknowledgement would hold a keep-alive answer back. Accepted sockets inherit it.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (::bind(fd, address->ai_addr, address->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) {
            listenFd_ = fd;
        } else {
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (listenFd_ < 0) return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
    return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

bool HttpServer::run() {
    if (listenFd_ < 0 || wakeFd_ < 0) return false;
    // A stop that came before serving began (a signal right after start) is a clean end.
    if (stopping_) return true;
    const size_t sets = standbys_.size();
    for (size_t i = 0; i < sets; ++i) {
        const int fd = epoll_create1(EPOLL_CLOEXEC);
        if (fd < 0) return false;
        epollFds_.push_back(fd);
        epoll_event wake{};
        wake.events = EPOLLIN;  // level-triggered and never drained: once set, every thread sees it
        wake.data.ptr = &wakeTag_;
        if (epoll_ctl(fd, EPOLL_CTL_ADD, wakeFd_, &wake) != 0) return false;
    }
    for (const int fd : epollFds_) {
        if (!watchListener(fd)) return false;
    }
    // The threads that serve start last, so once a first answer has gone every thread exists.
    std::thread reaper([this] { reapPastDeadlines(); });
    std::vector<std::thread> threads;
    for (size_t set = 0; set < sets; ++set) {
        for (size_t i = 0; i < settings_.standbyPerSet; ++i) threads.emplace_back([this, set] { standBy(set); });
    }
    for (size_t i = 0; i < settings_.threads; ++i) threads.emplace_back([this, set = i % sets] { serveEvents(set); });
    for (std::thread& thread : threads) thread.join();
    reaper.join();
    closeAll();
    return true;
}

void HttpServer::stop() {
    stopping_ = true;
    for (const auto& standbys : standbys_) standbys->stop();
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
    }
    std::lock_guard<std::mutex> lock(reaperMutex_);
    reaperWake_.notify_all();
}

void HttpServer::serveEvents(size_t set) {
    StandbyThreads::serveFor(standbys_[set].get());
    while (!stopping_) serveOne(epollFds_[set]);
}

void HttpServer::standBy(size_t set) {
    StandbyThreads& standbys = *standbys_[set];
    StandbyThreads::serveFor(&standbys);
    while (standbys.awaitTurn()) {
        do {
            serveOne(epollFds_[set]);
        } while (standbys.keepTurn());
    }
}

void HttpServer::serveOne(int epollFd) {
    epoll_event event{};
    // One event per call: a thread busy with a slow request holds no other ready socket.
    const int ready = epoll_wait(epollFd, &event, 1, 1000);
    if (ready <= 0 || stopping_) return;
    if (event.data.ptr == &wakeTag_) return;
    if (event.data.ptr == &listenTag_) return acceptConnections(epollFd);
    Connection& connection = *static_cast<Connection*>(event.data.ptr);
    connection.handoffs.load(std::memory_order_acquire);
    onReady(connection);
}

bool HttpServer::watchListener(int epollFd) {
    epoll_event listening{};
    listening.events = EPOLLIN | EPOLLET | EPOLLEXCLUSIVE;
    listening.data.ptr = &listenTag_;
    return epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd_, &listening) == 0;
}

void HttpServer::acceptConnections(int epollFd) {
    // Edge-triggered: the queue is taken until it is empty, or the connections left in it
    // would wait for the next one to arrive.
    while (!stopping_ && !acceptPaused_.load(std::memory_order_relaxed)) {
        sockaddr_storage from{};
        socklen_t fromSize = sizeof from;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &fromSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(fd, from, epollFd);
            continue;
        }
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // Out of descriptors: leave the rest in the listen queue until the reaper's next
            // tick instead of spinning on a listener that stays readable.
            if (!acceptPaused_.exchange(true)) {
                std::fprintf(stderr, "vonaro-server: accept paused: %s\n", std::strerror(errno));
            }
            return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        // Otherwise the peer gave up before it was accepted.
    }
}

void HttpServer::admit(int fd, const sockaddr_storage& from, int epollFd) {
    // The count never passes the limit, not even for a moment: openConnections() is shown.
    size_t open = open_.load(std::memory_order_relaxed);
    while (open < settings_.maxConnections && !open_.compare_exchange_weak(open, open + 1, std::memory_order_relaxed)) {
    }
    if (open >= settings_.maxConnections) {
        const std::string& busy = busyAnswer();
        [[maybe_unused]] const ssize_t written = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL);
        ::close(fd);
        return;
    }
    auto made = std::make_unique<Connection>(fd, epollFd, addressText(from));
    Connection& connection = *made;
    {
        Shard& shard = shardOf(fd);
        const std::lock_guard<std::mutex> lock(shard.mutex);
        // A descriptor leaves the table before it is closed, so `fd` is not in it.
        shard.connections.try_emplace(fd, std::move(made));
        setDeadline(connection, Deadline::Idle);  // under the lock: the reaper sees it set
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.ptr = &connection;
    connection.handoffs.fetch_add(1, std::memory_order_release);
    if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) close(connection);
}

void HttpServer::reapPastDeadlines() {
    std::unique_lock<std::mutex> wait(reaperMutex_);
    while (!stopping_) {
        reaperWake_.wait_for(wait, kReaperTick);
        const int64_t now = nowNanos();
        size_t requestsCut = 0;
        size_t answersCut = 0;
        for (size_t shard = 0; shard < kConnectionShards; ++shard) reapShard(shard, now, requestsCut, answersCut);
        // Idle connections closing is the normal end of keep-alive; these are not.
        if (requestsCut + answersCut > 0) {
            std::fprintf(stderr,
                         "vonaro-server: closed %zu connections past the request deadline, %zu past the write deadline\n",
                         requestsCut, answersCut);
        }
        if (acceptPaused_.exchange(false)) {
            // Adding a listener that is readable wakes a thread of the set to accept again.
            epoll_ctl(epollFds_.front(), EPOLL_CTL_DEL, listenFd_, nullptr);
            watchListener(epollFds_.front());
        }
    }
}

void HttpServer::reapShard(size_t shard, int64_t now, size_t& requestsCut, size_t& answersCut) {
    const std::lock_guard<std::mutex> lock(shards_[shard].mutex);
    for (auto& entry : shards_[shard].connections) {
        Connection& connection = *entry.second;
        if (connection.shutDown || connection.deadline.load() > now) continue;
        // The owner sees the socket end on its next event and closes it; the descriptor
        // cannot be reused before that, since closing takes this lock.
        shutdown(connection.fd, SHUT_RDWR);
        connection.shutDown = true;
        const Deadline kind = connection.deadlineKind;
        requestsCut += kind == Deadline::Request ? 1 : 0;
        answersCut += kind == Deadline::Write ? 1 : 0;
    }
}

void HttpServer::setDeadline(Connection& connection, Deadline kind) {
    const std::chrono::milliseconds span = kind == Deadline::Request ? settings_.requestTimeout
                                           : kind == Deadline::Write ? settings_.writeTimeout
                                                                     : settings_.idleTimeout;
    connection.deadlineKind = kind;
    connection.deadline = nowNanos() + std::chrono::duration_cast<std::chrono::nanoseconds>(span).count();
}

void HttpServer::onReady(Connection& connection) {
    if (connection.answerSize() > 0) {
        const size_t before = connection.sent;
        if (!flush(connection)) return close(connection);
        // A client that takes the answer slowly but steadily keeps the connection.
        if (connection.sent > before) setDeadline(connection, Deadline::Write);
        if (connection.sent < connection.answerSize()) return arm(connection, EPOLLOUT);
        if (readyForNext(connection)) answerBuffered(connection);
        return;
    }
    const bool requestStarts = connection.received.empty();
    char chunk[kReadChunk];
    while (true) {
        const ssize_t got = recv(connection.fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            connection.received.append(chunk, static_cast<size_t>(got));
            // A short read took everything there was: no second call to hear EAGAIN (bytes
            // that come meanwhile wake the connection again once it is re-armed). More than
            // a whole request's worth waiting: answer what is there first.
            if (static_cast<size_t>(got) < sizeof chunk ||
                connection.received.size() > settings_.limits.maxHeaderBytes + settings_.limits.maxBodyBytes) {
                break;
            }
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return close(connection);  // reset
        connection.peerClosed = true;  // a request sent before the end is still answered
        break;
    }
    if (requestStarts && !connection.received.empty()) setDeadline(connection, Deadline::Request);
    answerBuffered(connection);
}

void HttpServer::answerBuffered(Connection& connection) {
    // Pipelined requests are answered in a loop, not by recursion: a buffer may hold thousands.
    while (true) {
        HttpRequestParser::Result parsed = HttpRequestParser::parse(connection.received, settings_.limits);
        if (parsed.state == HttpRequestParser::State::NeedMore) {
            if (!sendHeld(connection)) return;
            if (connection.peerClosed) return close(connection);
            if (parsed.expectsContinue && !connection.continueSent) {
                static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] const ssize_t written =
                    ::send(connection.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
                connection.continueSent = true;
            }
            return arm(connection, EPOLLIN);
        }
        if (parsed.state == HttpRequestParser::State::Refused) {
            // The rest of the stream cannot be trusted to start a request: answer and close.
            const HttpResponse refusal = HttpResponse::text(parsed.status, parsed.reason);
            if (refusals_) refusals_(parsed.request, refusal);
            connection.received.clear();
            if (send(connection, refusal, parsed.request, false)) close(connection);
            return;
        }
        connection.received.erase(0, parsed.consumed);
        connection.continueSent = false;
        connection.deadline = kNoDeadline;  // the handler's time is not the client's
        parsed.request.peer = connection.peer;
        const HttpResponse response = answer(parsed.request);
        const bool keepAlive = parsed.keepAlive && !connection.peerClosed && !stopping_;
        // Another request is already here: this answer waits to go out in one write with the next.
        if (keepAlive && !response.file && !connection.received.empty() && connection.sending.size() < kHeldBytes) {
            hold(connection, response, parsed.request, keepAlive);
            setDeadline(connection, Deadline::Request);  // the next request's runs from now
            continue;
        }
        if (!send(connection, response, parsed.request, keepAlive) || !readyForNext(connection)) return;
    }
}

HttpResponse HttpServer::answer(const HttpRequest& request) {
    try {
        return handler_(request);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vonaro-server: %s %s failed: %s\n", request.method.c_str(), request.path.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "vonaro-server: %s %s failed\n", request.method.c_str(), request.path.c_str());
    }
    HttpResponse failure = HttpResponse::text(500, "server failure");
    if (refusals_) refusals_(request, failure);
    return failure;
}

void HttpServer::hold(Connection& connection, const HttpResponse& response, const HttpRequest& request,
                      bool keepAlive) {
    const bool head = request.method == "HEAD";
    connection.sending += serialise(response, head, keepAlive, request.minorVersion);
    if (!head && response.file && response.fileLength != 0) {
        connection.file = response.file;
        connection.fileOffset = response.fileOffset;
        connection.fileLength = response.fileLength;
    }
    connection.closeAfterSend = !keepAlive;
}

bool HttpServer::sendHeld(Connection& connection) {
    return connection.sending.empty() || (startSending(connection) && readyForNext(connection));
}

bool HttpServer::send(Connection& connection, const HttpResponse& response, const HttpRequest& request,
                      bool keepAlive) {
    hold(connection, response, request, keepAlive);
    return startSending(connection);
}

bool HttpServer::startSending(Connection& connection) {
    connection.sent = 0;
    if (!flush(connection)) {
        close(connection);
        return false;
    }
    if (connection.sent < connection.answerSize()) {
        setDeadline(connection, Deadline::Write);
        arm(connection, EPOLLOUT);
        return false;
    }
    return true;
}

bool HttpServer::flush(Connection& connection) {
    while (connection.sent < connection.answerSize()) {
        const size_t owned = connection.sending.size();
        ssize_t put = 0;
        if (connection.sent < owned) {
            // The head and owned body; a file part follows in the same segment where it fits.
            const int more = connection.fileLength != 0 ? MSG_MORE : 0;
            put = ::send(connection.fd, connection.sending.data() + connection.sent, owned - connection.sent,
                         MSG_NOSIGNAL | more);
        } else {
            const size_t done = connection.sent - owned;
            off_t offset = static_cast<off_t>(connection.fileOffset + done);
            put = ::sendfile(connection.fd, connection.file->fd(), &offset, connection.fileLength - done);
            if (put == 0) return false;  // the file is shorter than when it was opened
        }
        if (put > 0) {
            connection.sent += static_cast<size_t>(put);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        if (errno == EINTR) continue;
        return false;
    }
    return true;
}

bool HttpServer::readyForNext(Connection& connection) {
    connection.sending.clear();
    connection.file.reset();
    connection.fileOffset = connection.fileLength = 0;
    connection.sent = 0;
    if (connection.closeAfterSend) {
        close(connection);
        return false;
    }
    if (connection.received.empty()) {
        setDeadline(connection, Deadline::Idle);
        arm(connection, EPOLLIN);
        return false;
    }
    // A pipelined request is already here: its deadline runs from now.
    setDeadline(connection, Deadline::Request);
    return true;
}

void HttpServer::arm(Connection& connection, uint32_t events) {
    // No EPOLLRDHUP: a client that half-closes while its answer waits for EPOLLOUT would
    // wake the connection again and again; the end of its stream shows as EPOLLIN.
    epoll_event event{};
    event.events = events | EPOLLONESHOT;
    event.data.ptr = &connection;
    const int set = connection.epollFd;
    const int fd = connection.fd;
    // Once armed, another thread may own the connection: nothing of it is touched after the
    // hand-off but the call itself. The call is made directly because the thread sanitizer's
    // wrapper of epoll_ctl takes a re-arming as a use of the descriptor that nothing orders
    // before its next owner's; the hand-off counter is what orders it.
    connection.handoffs.fetch_add(1, std::memory_order_release);
    if (syscall(SYS_epoll_ctl, set, EPOLL_CTL_MOD, fd, &event) != 0) close(connection);
}

void HttpServer::close(Connection& connection) {
    const int fd = connection.fd;
    std::unique_ptr<Connection> closed;
    {
        Shard& shard = shardOf(fd);
        const std::lock_guard<std::mutex> lock(shard.mutex);
        // Counted out before the peer can see the close, so a client that has read to the end
        // of its connection finds it no longer among openConnections().
        open_.fetch_sub(1, std::memory_order_release);
        ::close(fd);
        const auto entry = shard.connections.find(fd);
        closed = std::move(entry->second);  // its memory goes after the lock is let go
        shard.connections.erase(entry);
    }
}

void HttpServer::closeAll() {
    for (Shard& shard : shards_) {
        const std::lock_guard<std::mutex> lock(shard.mutex);
        for (auto& entry : shard.connections) ::close(entry.first);
        open_.fetch_sub(shard.connections.size(), std::memory_order_relaxed);
        shard.connections.clear();
    }
}

size_t HttpServer::openConnections() const {
    return open_.load(std::memory_order_acquire);
}

}  // namespace vonaro::server

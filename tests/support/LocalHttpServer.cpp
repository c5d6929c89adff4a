/*
 * Runs a poll-driven accept loop on one thread and gives other threads a locked view of what came
 * in. A connection goes from serve() to handleConnection(), through readRequest() and the handler,
 * into requests_ and then to its answer; the next client waits in the kernel's queue meanwhile.
 * Waits for input go through waitReadable(), which also watches the wake pipe, and that is how the
 * destructor stops the thread. mutex_ guards requests_, while heldFds_ belongs to the server
 * thread until it is joined.
 */
#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// Bound on a request head that has not ended yet. It is checked before each read, so the data can
// pass it by up to one 4096-byte chunk.
constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr int kBacklog = 16;
// With a backlog of 0 Linux still queues one finished connection, so it takes more than one filler
// to be sure the queue is full.
constexpr int kBacklogFillers = 4;

// The lambda takes unsigned char because std::tolower is undefined for a negative char, which a
// byte above 127 can be.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

[[noreturn]] void failSystem(const char* what) {
    throw std::runtime_error(std::string("LocalHttpServer: ") + what + ": " + std::strerror(errno));
}

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

uint16_t boundPort(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        failSystem("getsockname");
    }
    return ntohs(address.sin_port);
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 416: return "Range Not Satisfiable";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// send() may take just part of the data, so the loop goes on from the count already sent.
// MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would by default
// end the process.
void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the client went away; nothing more to do
        sent += static_cast<size_t>(n);
    }
}

// An answer to HEAD keeps the Content-Length of the body it leaves out. Reply::answer(404, "no")
// gives "HTTP/1.1 404 Not Found" with Content-Length 2.
std::string responseText(const RecordedRequest& request, const Reply& reply) {
    std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       reasonPhrase(reply.status) + "\r\n";
    text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    text += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
    text += "\r\n";
    if (request.method != "HEAD") text += reply.body;
    return text;
}

Reply answerOk(const RecordedRequest&) { return Reply::answer(200, "ok"); }

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    const auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

// An empty handler is replaced, since calling an empty std::function throws. The thread starts
// last because serve() needs the listening socket and the wake pipe from its first poll.
LocalHttpServer::LocalHttpServer(Handler handler)
    : handler_(handler ? std::move(handler) : Handler(answerOk)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) failSystem("socket");
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    const sockaddr_in address = loopback(0);
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        failSystem("bind");
    }
    if (::listen(listenFd_, kBacklog) != 0) failSystem("listen");
    port_ = boundPort(listenFd_);
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) failSystem("pipe");
    thread_ = std::thread([this] { serve(); });
}

// The byte ends the poll the thread may be sleeping in. The join comes before the closes, so the
// thread cannot use a closed descriptor and heldFds_ can be read without a lock.
LocalHttpServer::~LocalHttpServer() {
    const char stop = 'x';
    while (::write(wakeFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    for (const int fd : heldFds_) ::close(fd);
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t LocalHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

// The predicate is tested under the lock before sleeping, so requests recorded before the call
// count, and a spurious wake-up does not end the wait.
bool LocalHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

uint16_t LocalHttpServer::closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) failSystem("socket");
    const sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        failSystem("bind");
    }
    const uint16_t port = boundPort(fd);
    ::close(fd);
    return port;
}

// Waits without a time limit for input on `fd` or for the stop byte; false means stop or a failed
// poll. The stop byte is not read from the pipe, so each later call returns false too, which ends
// a half-read request as well as the accept loop.
bool LocalHttpServer::waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (fds[1].revents & POLLIN) != 0) return false;
        // A hang-up or an error counts as readable, so that the call that follows reports it.
        return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    }
}

void LocalHttpServer::serve() {
    while (waitReadable(listenFd_)) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) handleConnection(fd);
    }
}

void LocalHttpServer::handleConnection(int fd) {
    RecordedRequest request;
    if (!readRequest(fd, &request)) {
        ::close(fd);
        return;
    }
    // The handler runs on the server thread without the lock, so it may call requests() or
    // requestCount(); the request at hand is not in them yet.
    const Reply reply = handler_(request);
    {
        // Recorded before the answer goes out, so a client that has its reply finds its request in
        // requests().
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    arrived_.notify_all();
    switch (reply.mode) {
        case Reply::Mode::Hang: heldFds_.push_back(fd); return;
        case Reply::Mode::Drop: break;
        case Reply::Mode::Answer: sendAll(fd, responseText(request, reply)); break;
    }
    ::close(fd);
}

bool LocalHttpServer::readRequest(int fd, RecordedRequest* request) {
    std::string data;
    size_t headerEnd = std::string::npos;
    char chunk[4096];
    const auto readMore = [&]() {
        if (!waitReadable(fd)) return false;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        data.append(chunk, static_cast<size_t>(n));
        return true;
    };
    // The blank line may be split between two reads, so the search covers all the data so far.
    // Body bytes that came with the head stay in `data`.
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxHeaderBytes || !readMore()) return false;
    }
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    // In "GET /api?x=1 HTTP/1.1" the spaces are at 3 and 12, which gives the method "GET" and the
    // 8-character target "/api?x=1".
    const size_t firstSpace = requestLine.find(' ');
    const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
    request->method = requestLine.substr(0, firstSpace);
    request->target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // lineEnd is the break before the next header and npos after the last, so a head without
    // headers skips the loop. A line without a colon is ignored, and a repeated name keeps its
    // last value.
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos
                                                                                  : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            request->headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
        }
    }
    const std::string lengthText = request->header("content-length");
    // A missing or non-numeric length gives 0 and so an empty body.
    const size_t length = std::strtoul(lengthText.c_str(), nullptr, 10);
    const size_t bodyStart = headerEnd + 4;
    // The blank line was found, so bodyStart is at most data.size() and the unsigned subtraction
    // cannot wrap.
    while (data.size() - bodyStart < length) {
        if (!readMore()) return false;
    }
    request->body = data.substr(bodyStart, length);
    return true;
}

UnacceptedPort::UnacceptedPort() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) failSystem("socket");
    const sockaddr_in address = loopback(0);
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        failSystem("bind");
    }
    if (::listen(listenFd_, 0) != 0) failSystem("listen");
    port_ = boundPort(listenFd_);
    const sockaddr_in target = loopback(port_);
    for (int i = 0; i < kBacklogFillers; ++i) {
        // Non-blocking, as a plain connect would hang in this constructor once the queue is full.
        // The sockets stay open in fillers_ to keep their places.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) failSystem("socket");
        ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);  // in progress
        fillers_.push_back(fd);
    }
}

UnacceptedPort::~UnacceptedPort() {
    for (const int fd : fillers_) ::close(fd);
    ::close(listenFd_);
}

std::string UnacceptedPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace testsupport

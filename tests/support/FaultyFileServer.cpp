/*
 * Serves in-memory files over HTTP from one worker thread and spoils answers on demand. serve()
 * accepts a connection and hands it to handle(), which reads and records the request head and asks
 * the plan for a fault; answer() then writes the reply with that fault applied. The test's thread
 * and the worker share the files, plan, request list and stall flags under mutex_. A worker
 * blocked in poll is woken through the pipe, one parked in a stall through changed_, so shutdown
 * uses both.
 */
#include "support/FaultyFileServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

#include "support/LoopbackSocket.h"

namespace testsupport {
namespace {

constexpr const char* kResourcePrefix = "/vonaro/resources/";
constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

[[noreturn]] void failSystem(const char* what) {
    throw std::runtime_error(std::string("FaultyFileServer: ") + what + ": " + std::strerror(errno));
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool parseRequestHead(const std::string& head, FileRequest* request) {
    const std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t first = line.find(' ');
    // Without a first space, first + 1 wraps to 0 and this search fails too, so the check below
    // rejects the line before an offset is used.
    const std::size_t second = line.find(' ', first + 1);
    if (first == std::string::npos || second == std::string::npos) return false;
    request->method = line.substr(0, first);
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4:
    // "/a".
    request->path = line.substr(first + 1, second - first - 1);
    const std::string lowered = lower(head);
    const std::size_t range = lowered.find("\r\nrange: bytes=");
    if (range != std::string::npos) {
        // Lowering keeps the length, so the offset found in the copy also fits head. strtoll stops
        // at the dash: "bytes=100-" gives 100.
        request->rangeStart = std::strtoll(head.c_str() + range + std::strlen("\r\nrange: bytes="), nullptr, 10);
    }
    return true;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

FaultyFileServer::FaultyFileServer() {
    listenFd_ = listenOnLoopback("FaultyFileServer", port_);
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) failSystem("pipe");
    // Started last, because serve() uses the socket and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

FaultyFileServer::~FaultyFileServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Ends a stalled answer's wait; the pipe byte below cannot, since that wait is on changed_
        // and not in poll.
        stopping_ = true;
    }
    changed_.notify_all();
    const char stop = 'x';
    // Nobody reads this byte, so the pipe stays readable and every later poll of the worker sees
    // the stop as well.
    while (::write(wakeFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

void FaultyFileServer::addFile(const std::string& name, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[kResourcePrefix + name] = std::move(bytes);
}

void FaultyFileServer::setPlan(Plan plan) {
    std::lock_guard<std::mutex> lock(mutex_);
    plan_ = std::move(plan);
}

std::string FaultyFileServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<FileRequest> FaultyFileServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool FaultyFileServer::waitForStall(int seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // stalled_ is never cleared, so this returns at once if a stall came before the call, and
    // after the first stall it stays true.
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stalled_; });
}

void FaultyFileServer::release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set for the server's life: a later StallAfter answer marks its stall and goes
        // straight on.
        released_ = true;
    }
    changed_.notify_all();
}

void FaultyFileServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) return;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Runs to its end before the next accept, so a stalled answer keeps other connections
        // waiting until release() or the destructor.
        handle(fd);
        ::close(fd);
    }
}

void FaultyFileServer::handle(int fd) {
    std::string head;
    char chunk[2048];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) != 0) return;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0 || head.size() > kMaxHeaderBytes) return;
        head.append(chunk, static_cast<std::size_t>(n));
    }
    FileRequest request;
    if (!parseRequestHead(head, &request)) return;
    Fault fault;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        // The plan runs with mutex_ held, so it must not call addFile(), setPlan(), requests() or
        // release() on this server, which would lock it again. Without a plan the fault stays
        // None.
        if (plan_) fault = plan_(request);
    }
    answer(fd, request, fault);
}

void FaultyFileServer::answer(int fd, const FileRequest& request, const Fault& fault) {
    std::string file;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = files_.find(request.path);
        if (it != files_.end()) {
            // Copied so that the body can be sent without the lock, even if addFile() replaces the
            // entry meanwhile.
            file = it->second;
            found = true;
        }
    }
    const bool head = request.method == "HEAD";
    if (!found || fault.kind == Fault::Kind::Status) {
        // A missing file is 404 whatever the plan chose.
        const int status = found ? fault.status : 404;
        const std::string page = "<html>error " + std::to_string(status) + "</html>";
        sendAll(fd, "HTTP/1.1 " + std::to_string(status) + " Error\r\nContent-Length: " +
                        std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + (head ? "" : page));
        return;
    }
    const auto size = static_cast<std::int64_t>(file.size());
    const bool ranged = request.rangeStart >= 0 && fault.kind != Fault::Kind::IgnoreRange && !head;
    // An empty file has no byte to start from, so even "bytes=0-" ends here.
    if (ranged && request.rangeStart >= size) {
        sendAll(fd, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(size) +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const std::int64_t start = ranged ? request.rangeStart : 0;
    std::string reply = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    if (ranged) {
        // The last position is inclusive: from 100 in a 250-byte file this gives "bytes
        // 100-249/250", with a Content-Length of 150.
        reply += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(size - 1) + "/" +
                 std::to_string(size) + "\r\n";
    }
    if (fault.kind != Fault::Kind::NoLength) reply += "Content-Length: " + std::to_string(size - start) + "\r\n";
    reply += "Accept-Ranges: bytes\r\nConnection: close\r\n\r\n";
    if (!sendAll(fd, reply) || head) return;

    const char* body = file.data() + start;
    const std::int64_t rest = size - start;
    if (fault.kind == Fault::Kind::CutAfter) {
        // The headers have already promised `rest` bytes: with 150 promised and a cut after 40,
        // the client misses 110. A cut at or beyond `rest` sends the whole body.
        sendAll(fd, body, static_cast<std::size_t>(std::min(fault.bytes, rest)));
        return;
    }
    if (fault.kind == Fault::Kind::StallAfter) {
        const std::int64_t first = std::min(fault.bytes, rest);
        if (!sendAll(fd, body, static_cast<std::size_t>(first))) return;
        std::unique_lock<std::mutex> lock(mutex_);
        // Set only after the first bytes were sent, so a test woken by waitForStall() knows they
        // have left.
        stalled_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_ || stopping_; });
        if (stopping_) return;
        // The rest goes out unlocked, so a slow client cannot block the test's calls to the
        // server.
        lock.unlock();
        sendAll(fd, body + first, static_cast<std::size_t>(rest - first));
        return;
    }
    sendAll(fd, body, static_cast<std::size_t>(rest));
}

}  // namespace testsupport

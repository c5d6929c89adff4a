#include "ReplayCheckChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vonaro::server {
namespace {

// Waits until `fd` is ready for `events`; false when the deadline passes first.
bool ready(int fd, short events, ReplayCheckChannel::Deadline deadline) {
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            timeoutMs = static_cast<int>(left.count());
        }
        pollfd watched{fd, events, 0};
        const int result = ::poll(&watched, 1, timeoutMs);
        if (result > 0) return true;
        if (result == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Reads exactly `size` bytes; false at the end of the stream.
bool readExactly(int fd, char* out, size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, out, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

bool ReplayCheckChannel::writeAll(int fd, const std::string& text, Deadline deadline) {
    size_t done = 0;
    while (done < text.size()) {
        if (!ready(fd, POLLOUT, deadline)) return false;
        // A socket: a checker that has gone gives an error here, never SIGPIPE.
        ssize_t put = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == ENOTSOCK) put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool ReplayCheckChannel::writeRequest(int fd, const std::string& replayBytes, Deadline deadline) {
    if (replayBytes.size() > kMaxRequestBytes) return false;
    std::string message(4, '\0');
    for (size_t i = 0; i < 4; ++i) message[i] = static_cast<char>((replayBytes.size() >> (8 * i)) & 0xff);
    message += replayBytes;
    return writeAll(fd, message, deadline);
}

std::optional<std::string> ReplayCheckChannel::readRequest(int fd) {
    unsigned char length[4];
    if (!readExactly(fd, reinterpret_cast<char*>(length), sizeof length)) return std::nullopt;
    size_t size = 0;
    for (size_t i = 0; i < 4; ++i) size |= static_cast<size_t>(length[i]) << (8 * i);
    if (size > kMaxRequestBytes) return std::nullopt;
    std::string bytes(size, '\0');
    if (!readExactly(fd, bytes.data(), size)) return std::nullopt;
    return bytes;
}

std::optional<std::string> ReplayCheckChannel::readLine(int fd, Deadline deadline) {
    std::string line;
    for (;;) {
        if (!ready(fd, POLLIN, deadline)) return std::nullopt;
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        if (c == '\n') return line;
        if (line.size() >= kMaxAnswerBytes) return std::nullopt;
        line.push_back(c);
    }
}

}  // namespace vonaro::server

/*
 * Moves length-prefixed requests and one-line answers over a descriptor, coping with partial
 * transfers and interrupted calls. writeRequest() builds the whole message, checks its bounds and
 * hands it to writeAll(); readRequest() takes the same layout apart, testing each length before
 * allocating for it. A deadline is an absolute time that ready() turns into a poll timeout.
 * Nothing is remembered between calls, so after a failure midway the stream's position is unknown.
 */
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
            // Worked out anew on each turn, so signals that interrupt poll() do not prolong the
            // wait. Less than a millisecond left rounds down to 0 and counts as passed.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            timeoutMs = static_cast<int>(left.count());
        }
        pollfd watched{fd, events, 0};
        const int result = ::poll(&watched, 1, timeoutMs);
        // Also positive on a hang-up or an error, which the caller's read or send then reports.
        if (result > 0) return true;
        if (result == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Reads exactly `size` bytes; false at the end of the stream.
bool readExactly(int fd, char* out, size_t size) {
    // With `size` 0 nothing is read and the answer is true, so an empty part is valid.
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

namespace {

void putLength(std::string& out, size_t value) {
    // Lowest byte first: 300 becomes 44, 1, 0, 0.
    for (size_t i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::optional<size_t> readLength(int fd) {
    unsigned char bytes[4];
    if (!readExactly(fd, reinterpret_cast<char*>(bytes), sizeof bytes)) return std::nullopt;
    size_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<size_t>(bytes[i]) << (8 * i);
    return value;
}

}  // namespace

bool ReplayCheckChannel::writeRequest(int fd, const std::vector<std::string>& parts, Deadline deadline) {
    std::string message;
    putLength(message, parts.size());
    for (const std::string& part : parts) {
        putLength(message, part.size());
        message += part;
    }
    // This size includes the length fields, while readRequest() counts the parts' bytes alone:
    // what passes here is within its bounds too.
    if (parts.size() > kMaxParts || message.size() > kMaxRequestBytes) return false;
    return writeAll(fd, message, deadline);
}

std::optional<std::vector<std::string>> ReplayCheckChannel::readRequest(int fd) {
    const auto count = readLength(fd);
    if (!count || *count > kMaxParts) return std::nullopt;
    std::vector<std::string> parts;
    size_t total = 0;
    for (size_t i = 0; i < *count; ++i) {
        const auto size = readLength(fd);
        // `total` never exceeds the limit, so the subtraction cannot wrap: after 4194300 bytes, a
        // part of 5 is refused.
        if (!size || *size > kMaxRequestBytes - total) return std::nullopt;
        total += *size;
        std::string part(*size, '\0');
        if (!readExactly(fd, part.data(), part.size())) return std::nullopt;
        parts.push_back(std::move(part));
    }
    return parts;
}

std::optional<std::string> ReplayCheckChannel::readLine(int fd, Deadline deadline) {
    std::string line;
    for (;;) {
        if (!ready(fd, POLLIN, deadline)) return std::nullopt;
        char c = 0;
        // Byte by byte, so that nothing after the line break is taken from the stream.
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        if (c == '\n') return line;
        // Tested after the line break, so a line of exactly kMaxAnswerBytes is still returned.
        if (line.size() >= kMaxAnswerBytes) return std::nullopt;
        line.push_back(c);
    }
}

}  // namespace vonaro::server

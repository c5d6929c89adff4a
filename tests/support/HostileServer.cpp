/*
 * Accepts loopback connections and gives each a thread that reads one request, answers it as the
 * server's mode prescribes and ends the sending side. acceptLoop starts these threads, serve runs
 * one, and answer writes the headers and leaves longer bodies to stream or drip. Descriptors stay
 * in fds_ until the destructor, which sets stopping_ and wakes the threads from whichever wait
 * they are in: a socket call, the condition variable or the acceptor's poll. The helpers at the
 * top parse requests and build the bodies, among them a PNG put together by hand.
 */
#include "support/HostileServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "support/LoopbackSocket.h"

namespace testsupport {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kHeadLimit = 64 * 1024;
constexpr const char* kResources = "/vonaro/resources/";

// Each header in `extra` must bring its own CRLF, because the CRLF added last is the blank line
// that ends the head. "Connection: close" lets a body without a length end with the connection.
std::string head(int status, const std::string& reason, const std::string& extra) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\n" + extra + "\r\n";
}

std::string lengthHeader(std::int64_t bytes) { return "Content-Length: " + std::to_string(bytes) + "\r\n"; }

// Reads the request head and a Content-Length body; false when the peer goes first.
bool readRequest(int fd, std::string* method, std::string* target) {
    std::string data;
    std::array<char, 4096> buffer{};
    std::size_t end = std::string::npos;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        // The limit is tested before the new bytes are appended, so the head can pass 64 KiB by up
        // to one 4096-byte read before the request is given up.
        if (got <= 0 || data.size() > kHeadLimit) return false;
        data.append(buffer.data(), static_cast<std::size_t>(got));
    }
    const std::size_t space = data.find(' ');
    const std::size_t second = data.find(' ', space + 1);
    if (space == std::string::npos || second == std::string::npos) return false;
    *method = data.substr(0, space);
    *target = data.substr(space + 1, second - space - 1);
    std::size_t length = 0;
    const std::size_t at = data.find("Content-Length: ");
    // The number starts 16 characters on, the length of "Content-Length: ". A match at or after
    // `end` lies in the body and is ignored.
    if (at != std::string::npos && at < end) length = std::stoul(data.substr(at + 16));
    // The last read may already have brought part of the body: with 150 bytes read and the blank
    // line at 100, 150 - 100 - 4 = 46 body bytes are in hand. The rest is read only to be counted
    // and dropped.
    std::size_t have = data.size() - end - 4;
    while (have < length) {
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got <= 0) return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

// The bitwise CRC-32 that PNG chunks use: least significant bit first, starting from all ones and
// inverted at the end. The term 0 - (crc & 1) is all ones or zero, so the polynomial is applied
// only when the low bit is set.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Most significant byte first, as PNG stores its integers: 60000 is 0xEA60 and becomes 00 00 EA
// 60.
void putBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data. Every chunk therefore adds
// 12 bytes to its data, and an empty IEND is 12 bytes long.
void putChunk(std::string& out, const std::string& type, const std::string& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    out += type + data;
    putBigEndian(out, crc32(type + data));
}

// A song row of the game's table with a best score no real game can have.
std::string outOfRangeSongs() {
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows: "\xBF1" would be read as one escape. The score has twenty digits, more than a
    // signed 64-bit integer can hold.
    return "\xEF\xBB\xBF" "1|t|m.mp3|m.dat|x|-99999999999999999999|0|0|3|3|3|1";
}

// Three bytes of byte order mark and 100,000 rows of four bytes make a body of 400,003 bytes.
std::string manyRows() {
    std::string text = "\xEF\xBB\xBF";
    for (int row = 0; row < HostileServer::kManyRows; ++row) text += "1|a#";
    return text;
}

}  // namespace

std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    // The explicit length keeps the zero bytes; without it the string would end at the first one.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
    putChunk(png, "IHDR", header);
    // A decoder reads the header up to the first data chunk.
    putChunk(png, "IDAT", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
    // The whole picture is 8 bytes of signature, 25 of IHDR, 20 of IDAT and 12 of IEND, 65 in all,
    // whatever size it claims.
    putChunk(png, "IEND", "");
    return png;
}

const char* HostileServer::name(HostileMode mode) {
    switch (mode) {
        case HostileMode::EndlessBody: return "endless body";
        case HostileMode::EndlessUnannounced: return "endless body, no length";
        case HostileMode::LyingLength: return "lying length";
        case HostileMode::HugeLength: return "length 10^13";
        case HostileMode::Drip: return "1 byte a second";
        case HostileMode::NeverAnswers: return "never answers";
        case HostileMode::HugeAnswer: return "10 MB answer";
        case HostileMode::ManyRows: return "100,000 rows";
        case HostileMode::RedirectLoop: return "redirect loop";
        case HostileMode::OutOfRange: return "out-of-range numbers";
        case HostileMode::PictureBomb: return "picture bomb";
    }
    return "?";
}

HostileServer::HostileServer(HostileMode mode) : mode_(mode) {
    listenFd_ = listenOnLoopback("HostileServer", port_);
    if (::pipe(wakeFds_) != 0) wakeFds_[0] = wakeFds_[1] = -1;
    // Started last, since the loop uses the listening socket and the wake pipe from its first
    // step.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HostileServer::~HostileServer() {
    {
        // The flag is set under the mutex so that a thread between testing it and starting to wait
        // cannot miss the notification below.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Wakes every connection blocked in a send or a receive.
        for (const int fd : fds_) ::shutdown(fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    if (wakeFds_[1] >= 0) {
        const char byte = 1;
        static_cast<void>(::write(wakeFds_[1], &byte, 1));
    }
    // The acceptor is the only thread that adds to connections_ and fds_, so once it has ended
    // both can be walked without the lock.
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    // Closed only after the joins: a descriptor closed earlier could be reused by the system while
    // a connection thread still works on the old number.
    for (const int fd : fds_) ::close(fd);
    ::close(listenFd_);
    for (const int fd : wakeFds_) {
        if (fd >= 0) ::close(fd);
    }
}

std::string HostileServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void HostileServer::acceptLoop() {
    for (;;) {
        pollfd watched[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) continue;
        if (watched[1].revents != 0 || stopping_) return;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        // A connection accepted while the destructor was taking the lock missed its round of
        // shutdowns, and a thread for it could block for good. It is closed here instead.
        if (stopping_) {
            ::close(fd);
            return;
        }
        fds_.push_back(fd);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void HostileServer::serve(int fd) {
    std::string method;
    std::string target;
    if (!readRequest(fd, &method, &target)) return;
    // Counted only after the whole request, body included, has been read; a peer that leaves early
    // is not counted.
    ++requests_;
    answer(fd, method, target);
    // The end of an answer without a length; the descriptor is closed by the destructor.
    ::shutdown(fd, SHUT_WR);
}

bool HostileServer::sendBody(int fd, const std::string& bytes) {
    if (!sendAll(fd, bytes)) return false;
    // A chunk counts only when all of it went out, so the total leaves out the part of a chunk
    // that was cut short.
    sent_ += static_cast<std::int64_t>(bytes.size());
    return true;
}

void HostileServer::answer(int fd, const std::string& method, const std::string& target) {
    const bool file = target.rfind(kResources, 0) == 0;
    const bool headOnly = method == "HEAD";
    switch (mode_) {
        case HostileMode::EndlessBody:
        case HostileMode::LyingLength:
        case HostileMode::HugeLength: {
            // In EndlessBody this length is told to HEAD only; its GET carries no Content-Length,
            // so the client has just the earlier figure to compare with.
            const std::int64_t announced = mode_ == HostileMode::HugeLength ? kHugeLength : kAnnouncedBytes;
            if (headOnly) {
                sendAll(fd, head(200, "OK", lengthHeader(announced)));
                return;
            }
            if (mode_ == HostileMode::LyingLength) {
                sendAll(fd, head(200, "OK", lengthHeader(4 * kAnnouncedBytes)));
                // HEAD has announced 200,000 bytes, and GET now announces and sends 800,000.
                stream(fd, 4 * kAnnouncedBytes);
                return;
            }
            sendAll(fd, head(200, "OK", mode_ == HostileMode::HugeLength ? lengthHeader(announced) : ""));
            stream(fd, 0);
            return;
        }
        case HostileMode::EndlessUnannounced:
            sendAll(fd, head(200, "OK", ""));
            if (!headOnly) stream(fd, 0);
            return;
        case HostileMode::Drip:
            sendAll(fd, head(200, "OK", lengthHeader(file ? kAnnouncedBytes : 1000)));
            if (!headOnly) drip(fd);
            return;
        case HostileMode::NeverAnswers: holdUntilStopped(); return;
        case HostileMode::HugeAnswer:
            sendAll(fd, head(200, "OK", lengthHeader(static_cast<std::int64_t>(kHugeAnswerBytes))));
            if (!headOnly) stream(fd, static_cast<std::int64_t>(kHugeAnswerBytes));
            return;
        case HostileMode::ManyRows: {
            const std::string body = manyRows();
            sendAll(fd, head(200, "OK", lengthHeader(static_cast<std::int64_t>(body.size()))));
            if (!headOnly) sendBody(fd, body);
            return;
        }
        case HostileMode::RedirectLoop:
            // The Location is the target just asked for, so a client that follows it comes back
            // with the same request until it gives up.
            sendAll(fd, head(302, "Found", "Location: " + target + "\r\n" + lengthHeader(0)));
            return;
        case HostileMode::OutOfRange:
        case HostileMode::PictureBomb: {
            const std::string body =
                mode_ == HostileMode::OutOfRange ? outOfRangeSongs() : pngHeaderClaiming(60000, 60000);
            sendAll(fd, head(200, "OK", lengthHeader(static_cast<std::int64_t>(body.size()))));
            if (!headOnly) sendBody(fd, body);
            return;
        }
    }
}

void HostileServer::stream(int fd, std::int64_t bytes) {
    const std::string chunk(kChunkBytes, 'x');
    // With `bytes` 0 the first condition keeps the loop going and `left` merely runs negative.
    // With 800,000 it sends twelve chunks of 65,536 bytes and a last one of 13,568.
    for (std::int64_t left = bytes; bytes == 0 || left > 0;) {
        if (stopping_) return;
        const auto size = bytes == 0 ? chunk.size() : static_cast<std::size_t>(std::min<std::int64_t>(left, kChunkBytes));
        if (!sendBody(fd, chunk.substr(0, size))) return;
        left -= static_cast<std::int64_t>(size);
    }
}

void HostileServer::drip(int fd) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // The lock is let go during the send, which may block: the destructor needs it to set
        // stopping_ and shut the socket down.
        lock.unlock();
        if (!sendBody(fd, "#")) return;
        lock.lock();
        // The pause ends early when the server stops, so the destructor need not wait out the
        // second.
        stopped_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_.load(); });
    }
}

void HostileServer::holdUntilStopped() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_.wait(lock, [this] { return stopping_.load(); });
}

}  // namespace testsupport

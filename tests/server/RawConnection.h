#pragma once
// One client socket on 127.0.0.1, for tests that speak to the server byte by byte: it
// connects (blocking) at construction, sends whole, and reads with a bound on every wait.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace servertest {

class RawConnection {
public:
    static constexpr auto kBound = std::chrono::seconds(60);  // no wait lasts longer

    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] bool connected() const { return fd_ >= 0; }
    // Sends every byte; false once the server has closed the connection.
    bool send(const std::string& bytes) const {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until `complete` says the bytes so far are enough or the server closes; the
    // bytes received. `closed` tells which of the two ended it.
    std::string receive(bool& closed, const std::function<bool(const std::string&)>& complete = {}) const {
        std::string got;
        closed = false;
        const auto until = std::chrono::steady_clock::now() + kBound;
        while (std::chrono::steady_clock::now() < until && !(complete && complete(got))) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 1000) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed = true;
                break;
            }
            got.append(chunk, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int fd_;
};

}  // namespace servertest

#pragma once
// Socket calls the tests' own servers share: a listening socket on 127.0.0.1 with a free
// port, a connection to a loopback port, and sending a whole buffer.

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// A listening socket on 127.0.0.1 with a port the system chose, written to `port`; throws
// std::runtime_error naming `owner` when it cannot be had.
int listenOnLoopback(const char* owner, std::uint16_t& port);
// A connected socket to 127.0.0.1:`port`; -1 when it cannot be had.
int connectToLoopback(std::uint16_t port);
// Sends every byte (no SIGPIPE); false when the peer has gone.
bool sendAll(int fd, const char* data, std::size_t size);
inline bool sendAll(int fd, const std::string& data) { return sendAll(fd, data.data(), data.size()); }

}  // namespace testsupport

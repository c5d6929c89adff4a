#pragma once
// A pass-through proxy on 127.0.0.1 in front of an HTTP server, for end-to-end tests that
// must catch a transfer in the middle. Every connection is relayed byte for byte to the
// server on a thread of its own; the request heads that pass are recorded (method, path,
// Range start); and the answer to the next GET whose path ends with a chosen name can be
// held after a number of its body bytes, the rest left waiting in the server's socket until
// the test releases it. The destructor ends every connection.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/FaultyFileServer.h"

namespace testsupport {

class HoldingProxy {
public:
    // Relays to `upstreamBase`, "http://127.0.0.1:PORT".
    explicit HoldingProxy(const std::string& upstreamBase);
    ~HoldingProxy();
    HoldingProxy(const HoldingProxy&) = delete;
    HoldingProxy& operator=(const HoldingProxy&) = delete;

    [[nodiscard]] std::string base() const;  // "http://127.0.0.1:PORT" of the proxy
    // Every request head relayed so far, in order.
    [[nodiscard]] std::vector<FileRequest> requests() const;

    // Holds the answer to the next GET whose path ends with `pathEnd` once `bodyBytes` of its
    // body have been passed on. One hold per proxy.
    void holdAnswer(const std::string& pathEnd, std::int64_t bodyBytes);
    // Waits (at most `seconds`) until the held answer has passed its bytes on; true if so.
    bool waitForHold(int seconds = 60);
    // Lets the held answer go on.
    void release();

private:
    struct Connection;
    void acceptLoop();
    void relay(int client);
    void noteRequests(Connection& connection);
    bool passAnswer(Connection& connection, int upstream, int client);
    void awaitRelease();

    int listenFd_ = -1;
    int stopFds_[2] = {-1, -1};     // readable once the proxy stops
    int releaseFds_[2] = {-1, -1};  // readable once the hold is released
    std::uint16_t port_ = 0;
    std::uint16_t upstreamPort_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<FileRequest> requests_;
    std::string holdPath_;
    std::int64_t holdBytes_ = -1;
    bool holdArmed_ = false;
    bool held_ = false;
    std::thread acceptThread_;
    std::vector<std::thread> connections_;  // added by the accept thread under mutex_
};

}  // namespace testsupport

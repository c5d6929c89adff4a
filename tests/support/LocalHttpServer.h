#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests. It listens on a free port chosen by the
// kernel, serves one connection at a time on its own thread, reads each request whole
// (headers and a Content-Length body), records it, and answers with what the handler returns.
// Every answer closes its connection. A handler can also make the server hold the connection
// open without answering (a hung server) or drop it without answering. The destructor stops
// the thread and closes every socket.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;                         // "GET", "POST", "HEAD", ...
    std::string target;                         // path and query, e.g. "/api?x=1"
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;                           // exactly Content-Length bytes

    // The header's value, or "" when absent; `name` in any case.
    [[nodiscard]] std::string header(const std::string& name) const;
};

struct Reply {
    enum class Mode {
        Answer,  // send status, headers and body, then close
        Hang,    // keep the connection open and never answer (until the server stops)
        Drop     // close the connection without a byte
    };

    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers
    Mode mode = Mode::Answer;

    static Reply answer(int status, std::string body,
                        std::vector<std::pair<std::string, std::string>> headers = {}) {
        return Reply{status, std::move(body), std::move(headers), Mode::Answer};
    }
    static Reply hang() { return Reply{0, {}, {}, Mode::Hang}; }
    static Reply drop() { return Reply{0, {}, {}, Mode::Drop}; }
};

class LocalHttpServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Starts listening at once; the default handler answers 200 with body "ok".
    explicit LocalHttpServer(Handler handler = {});
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT" + path.
    [[nodiscard]] std::string url(const std::string& path = "/") const;

    // Requests read so far, in the order they arrived.
    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    [[nodiscard]] std::size_t requestCount() const;
    // Waits until `count` requests have been read or `limit` has passed; true if they were.
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // A port on 127.0.0.1 where nothing listens (bound once, then closed).
    static uint16_t closedPort();

private:
    void serve();
    void handleConnection(int fd);
    bool readRequest(int fd, RecordedRequest* request);
    bool waitReadable(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};  // a byte on [1] wakes the server thread to stop
    uint16_t port_ = 0;
    std::vector<int> heldFds_;   // hung connections, closed when the server stops
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 that listens but never accepts: its tiny backlog is filled at once, so
// a further connection attempt hangs until the client's connect time-out.
class UnacceptedPort {
public:
    UnacceptedPort();
    ~UnacceptedPort();
    UnacceptedPort(const UnacceptedPort&) = delete;
    UnacceptedPort& operator=(const UnacceptedPort&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path = "/") const;

private:
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace testsupport

#pragma once
// A file server on 127.0.0.1 for download tests that misbehaves on purpose. It serves named
// files' bytes for HEAD and GET (with "Range: bytes=N-" answered 206), one connection at a
// time on its own thread, and lets each GET be spoilt by the test's plan: the connection cut
// after some body bytes, no Content-Length, an error status, a stall (headers and some bytes,
// then silence until the server stops or is released), or a Range ignored. The destructor
// releases and closes everything.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct FileRequest {
    std::string method;  // "HEAD" or "GET"
    std::string path;    // the target as sent
    std::int64_t rangeStart = -1;  // from "Range: bytes=N-", -1 without one
};

struct Fault {
    enum class Kind {
        None,         // a true answer
        CutAfter,     // the true headers, then `bytes` body bytes, then the connection closes
        NoLength,     // the body without a Content-Length, ended by closing the connection
        Status,       // `status` with an error page as body
        StallAfter,   // the true headers and `bytes` body bytes, then nothing until released
        IgnoreRange,  // the whole file with 200, whatever the Range
    };
    Kind kind = Kind::None;
    std::int64_t bytes = 0;
    int status = 200;
};

class FaultyFileServer {
public:
    // Chooses the fault of each request (HEAD requests too); the default answers truly.
    using Plan = std::function<Fault(const FileRequest&)>;

    FaultyFileServer();
    ~FaultyFileServer();
    FaultyFileServer(const FaultyFileServer&) = delete;
    FaultyFileServer& operator=(const FaultyFileServer&) = delete;

    // Serves `bytes` at "/vonaro/resources/" + name.
    void addFile(const std::string& name, std::string bytes);
    void setPlan(Plan plan);

    [[nodiscard]] std::string base() const;  // "http://127.0.0.1:PORT"
    [[nodiscard]] std::vector<FileRequest> requests() const;
    // Waits (at most `seconds`) until a stalled answer has sent its bytes; true if one has.
    bool waitForStall(int seconds = 30);
    // Lets every stalled answer send the rest of its body.
    void release();

private:
    void serve();
    void handle(int fd);
    void answer(int fd, const FileRequest& request, const Fault& fault);

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::string> files_;
    Plan plan_;
    std::vector<FileRequest> requests_;
    bool stalled_ = false;
    bool released_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The request line and the Range header of a request head; false when it is malformed.
bool parseRequestHead(const std::string& head, FileRequest* request);

// Bytes of a pseudo-random file of `size` bytes (the same for the same seed).
std::string randomBytes(std::size_t size, unsigned seed);

}  // namespace testsupport

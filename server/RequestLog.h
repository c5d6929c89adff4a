#pragma once
// The request log: one line per answered request (method, path, api name or "-", status and
// the microseconds from the parsed request to its answer), written to a file descriptor
// (standard error) by a writer thread of its own, so that request threads never wait on the
// output or on each other.
//
// Threads: write() is for any thread. Each writing thread appends to a buffer of its own,
// behind a lock that only the writer thread ever shares with it, and only to swap the
// buffer out; the writer drains every buffer at kFlushInterval and when one passes
// kWakeBytes. A buffer that passes kMaxBufferBytes (the output is stuck) drops further lines
// and counts them; the count is written with the next drain. The destructor drains
// everything and joins the writer, so a clean stop loses nothing.
//
// Levels: Off writes nothing; Errors the answers of status 500 and over; Refusals those of
// status 400 and over; Requests every answer, or, with sampleEvery N > 1, every refusal and
// error and one in N of the other answers (counted per writing thread).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vonaro::server {

enum class LogLevel { Off, Errors, Refusals, Requests };

class RequestLog {
public:
    static constexpr std::chrono::milliseconds kFlushInterval{100};
    static constexpr size_t kWakeBytes = 64 * 1024;
    static constexpr size_t kMaxBufferBytes = 4 * 1024 * 1024;

    struct Settings {
        LogLevel level = LogLevel::Requests;
        unsigned sampleEvery = 1;  // 1: every answer the level takes
        int fd = 2;                // not owned
    };

    explicit RequestLog(Settings settings);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Logs one answered request, if the level and the sample take it.
    void write(std::string_view method, std::string_view path, std::string_view api, int status, long long micros);
    // Writes every buffered line now; returns once they are written. Any thread.
    void flush();

    // The text of one line, without its line end.
    static std::string line(std::string_view method, std::string_view path, std::string_view api, int status,
                            long long micros);
    // "off", "errors", "refusals" or "requests"; nullopt for anything else.
    static std::optional<LogLevel> parseLevel(std::string_view text);

private:
    struct Buffer {
        std::mutex mutex;
        std::string text;
        uint64_t dropped = 0;
        uint64_t answers = 0;  // answers the sample has seen on this thread
    };

    [[nodiscard]] bool takes(int status, Buffer& buffer) const;
    Buffer& threadBuffer();
    void writerLoop();
    void drain();
    void writeAll(std::string_view text) const;

    const Settings settings_;
    const uint64_t id_;  // tells this log's thread buffers from those of an earlier one
    std::mutex buffersMutex_;  // guards buffers_ (a thread's first line) and the wake-up
    std::vector<std::shared_ptr<Buffer>> buffers_;
    std::mutex drainMutex_;  // one drain at a time: lines leave in the order each thread wrote them
    std::condition_variable wake_;
    bool wakeAsked_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace vonaro::server

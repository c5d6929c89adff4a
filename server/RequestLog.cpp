#include "RequestLog.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "AnswerWriter.h"

namespace vonaro::server {
namespace {

std::atomic<uint64_t> nextLogId{1};

// Status from which each level writes an answer's line.
int lowestStatusWritten(LogLevel level) {
    switch (level) {
        case LogLevel::Off: return 1000;
        case LogLevel::Errors: return 500;
        case LogLevel::Refusals: return 400;
        case LogLevel::Requests: return 0;
    }
    return 0;
}

}  // namespace

RequestLog::RequestLog(Settings settings) : settings_(settings), id_(nextLogId++) {
    if (settings_.level == LogLevel::Off) return;
    // The writer starts with every signal blocked: the process's signals (SIGTERM stops the
    // server) are for the threads that wait on them, whenever the log is made.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    writer_ = std::thread([this] { writerLoop(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

RequestLog::~RequestLog() {
    {
        std::lock_guard<std::mutex> lock(buffersMutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
    drain();
}

std::string RequestLog::line(std::string_view method, std::string_view path, std::string_view api, int status,
                             long long micros) {
    std::string text = "vonaro-server: ";
    text += AnswerWriter::cleanText(method.empty() ? "-" : method.substr(0, 16));
    text += ' ';
    text += AnswerWriter::cleanText(path.empty() ? "-" : path.substr(0, 200));
    text += " api=";
    text += api.empty() ? std::string("-") : AnswerWriter::cleanText(api.substr(0, 40));
    text += " status=" + std::to_string(status) + " us=" + std::to_string(micros);
    return text;
}

std::optional<LogLevel> RequestLog::parseLevel(std::string_view text) {
    if (text == "off") return LogLevel::Off;
    if (text == "errors") return LogLevel::Errors;
    if (text == "refusals") return LogLevel::Refusals;
    if (text == "requests") return LogLevel::Requests;
    return std::nullopt;
}

bool RequestLog::takes(int status, Buffer& buffer) const {
    if (status < lowestStatusWritten(settings_.level)) return false;
    if (status >= 400 || settings_.sampleEvery <= 1) return true;
    return buffer.answers++ % settings_.sampleEvery == 0;
}

void RequestLog::write(std::string_view method, std::string_view path, std::string_view api, int status,
                       long long micros) {
    if (status < lowestStatusWritten(settings_.level)) return;
    Buffer& buffer = threadBuffer();
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(buffer.mutex);
        if (!takes(status, buffer)) return;
        if (buffer.text.size() >= kMaxBufferBytes) {
            ++buffer.dropped;
            return;
        }
        buffer.text += line(method, path, api, status, micros);
        buffer.text += '\n';
        wake = buffer.text.size() >= kWakeBytes;
    }
    if (!wake) return;
    {
        std::lock_guard<std::mutex> lock(buffersMutex_);
        wakeAsked_ = true;
    }
    wake_.notify_one();
}

RequestLog::Buffer& RequestLog::threadBuffer() {
    // Each thread keeps its buffers by log: a thread outlives the logs it wrote to (the
    // entries of logs gone are dropped as it finds them), and may write to several.
    thread_local std::vector<std::pair<uint64_t, std::weak_ptr<Buffer>>> known;
    for (auto it = known.begin(); it != known.end();) {
        if (it->first == id_) {
            if (auto buffer = it->second.lock()) return *buffer;
        }
        it = it->second.expired() ? known.erase(it) : it + 1;
    }
    auto buffer = std::make_shared<Buffer>();
    {
        std::lock_guard<std::mutex> lock(buffersMutex_);
        buffers_.push_back(buffer);
    }
    known.emplace_back(id_, buffer);
    return *buffer;
}

void RequestLog::flush() { drain(); }

void RequestLog::writerLoop() {
    std::unique_lock<std::mutex> lock(buffersMutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kFlushInterval, [this] { return wakeAsked_ || stopping_; });
        wakeAsked_ = false;
        lock.unlock();
        drain();
        lock.lock();
    }
}

void RequestLog::drain() {
    std::lock_guard<std::mutex> draining(drainMutex_);
    std::vector<std::shared_ptr<Buffer>> buffers;
    {
        std::lock_guard<std::mutex> lock(buffersMutex_);
        buffers = buffers_;
    }
    std::string out;
    for (const auto& buffer : buffers) {
        std::lock_guard<std::mutex> lock(buffer->mutex);
        if (buffer->dropped != 0) {
            out += "vonaro-server: request log: " + std::to_string(buffer->dropped) + " lines dropped (more than " +
                   std::to_string(kMaxBufferBytes) + " bytes waited for the output)\n";
            buffer->dropped = 0;
        }
        out += buffer->text;
        buffer->text.clear();
    }
    writeAll(out);
}

void RequestLog::writeAll(std::string_view text) const {
    while (!text.empty()) {
        const ssize_t written = ::write(settings_.fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the output is gone: nothing more can be said there
        text.remove_prefix(static_cast<size_t>(written));
    }
}

}  // namespace vonaro::server

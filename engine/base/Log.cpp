#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace engine {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

std::atomic<LogLevel>& displayLevel() {
    static std::atomic<LogLevel> level{LogLevel::Debug};
    return level;
}

bool shown(LogLevel level) {
    return level >= std::min(displayLevel().load(), LogLevel::Warning);
}

void writeDefault(LogLevel level, const std::string& line) {
#if defined(__ANDROID__)
    int priority = ANDROID_LOG_DEBUG;
    switch (level) {
        case LogLevel::Debug: priority = ANDROID_LOG_DEBUG; break;
        case LogLevel::Info: priority = ANDROID_LOG_INFO; break;
        case LogLevel::Warning: priority = ANDROID_LOG_WARN; break;
        case LogLevel::Error: priority = ANDROID_LOG_ERROR; break;
    }
    __android_log_write(priority, "vonaro", line.c_str());
#else
    (void)level;
    std::fprintf(stderr, "%s\n", line.c_str());
#endif
}

std::string formatLine(const char* text, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, text, copy);
    va_end(copy);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), text, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

void write(LogLevel level, const char* text, va_list args) {
    const std::string line = formatLine(text, args);
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (currentSink()) currentSink()(line);
    else if (shown(level)) writeDefault(level, line);
}

}  // namespace

#define ENGINE_LOG_AT(level)        \
    va_list args;                   \
    va_start(args, format);         \
    write(level, format, args);     \
    va_end(args)

void log(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Debug); }
void logInfo(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Info); }
void logWarning(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Warning); }
void logError(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Error); }

#undef ENGINE_LOG_AT

void setLogDisplayLevel(LogLevel level) { displayLevel().store(level); }

LogLevel logDisplayLevel() { return displayLevel().load(); }

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}  // namespace engine

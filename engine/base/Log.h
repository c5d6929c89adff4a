#pragma once
// One diagnostic line per call, printf style: stderr on desktop, logcat on Android.
// Tests install a capture hook to read the lines back.

#include <functional>
#include <string>

namespace engine {

#if defined(__GNUC__)
#define ENGINE_PRINTF_FORMAT(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))
#else
#define ENGINE_PRINTF_FORMAT(fmtIndex, argIndex)
#endif

void log(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);

using LogSink = std::function<void(const std::string& line)>;

// Replaces where lines go; an empty sink restores stderr. Returns the previous sink.
// Safe to call from any thread; lines from the download thread pass through the same sink.
LogSink setLogSink(LogSink sink);

}  // namespace engine

#pragma once
// One diagnostic line per call, printf style: stderr on desktop, logcat on Android.
// Every line has a level. `log` writes the fixed diagnostic lines at the debug level; a host
// shows them only when asked (setLogDisplayLevel), while warnings and errors always show.
// Tests install a capture hook that reads every line back, whatever the display level.

#include <functional>
#include <string>

namespace engine {

#if defined(__GNUC__)
#define ENGINE_PRINTF_FORMAT(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))
#else
#define ENGINE_PRINTF_FORMAT(fmtIndex, argIndex)
#endif

enum class LogLevel { Debug, Info, Warning, Error };

void log(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);  // debug
void logInfo(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);
void logWarning(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);
void logError(const char* format, ...) ENGINE_PRINTF_FORMAT(1, 2);

// Lines below `level` are not written to stderr / logcat (a capture hook still gets them).
// Warnings and errors are written whatever the level. Starts at Debug: everything shows.
void setLogDisplayLevel(LogLevel level);
[[nodiscard]] LogLevel logDisplayLevel();

using LogSink = std::function<void(const std::string& line)>;

// Replaces where lines go; an empty sink restores stderr. Returns the previous sink.
// A sink gets every line, at every level, in place of stderr.
// Safe to call from any thread; lines from the download thread pass through the same sink.
LogSink setLogSink(LogSink sink);

}  // namespace engine

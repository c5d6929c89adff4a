// Log levels: which lines reach stderr at each display level, and a capture hook that gets
// every line whatever the level.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "PlatformTestUtil.h"

namespace {

// Restores the display level a test changed.
class ScopedDisplayLevel {
public:
    explicit ScopedDisplayLevel(engine::LogLevel level) : previous_(engine::logDisplayLevel()) {
        engine::setLogDisplayLevel(level);
    }
    ~ScopedDisplayLevel() { engine::setLogDisplayLevel(previous_); }
    ScopedDisplayLevel(const ScopedDisplayLevel&) = delete;
    ScopedDisplayLevel& operator=(const ScopedDisplayLevel&) = delete;

private:
    engine::LogLevel previous_;
};

// What the log writes to stderr while `body` runs, with no capture hook installed.
template <typename Body>
std::string stderrOf(Body body) {
    TempFolder folder;
    const std::string file = folder / "stderr.txt";
    const engine::LogSink hook = engine::setLogSink({});
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* out = std::fopen(file.c_str(), "w");
    ::dup2(::fileno(out), STDERR_FILENO);
    body();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(out);
    engine::setLogSink(hook);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void logOneOfEach() {
    engine::log("debug line %d", 1);
    engine::logInfo("info line %d", 2);
    engine::logWarning("warning line %d", 3);
    engine::logError("error line %d", 4);
}

TEST(LogTest, DisplayLevelHidesLowerLinesButNeverWarningsOrErrors) {
    struct Case {
        engine::LogLevel level;
        const char* expected;
    };
    const Case cases[] = {
        {engine::LogLevel::Debug, "debug line 1\ninfo line 2\nwarning line 3\nerror line 4\n"},
        {engine::LogLevel::Info, "info line 2\nwarning line 3\nerror line 4\n"},
        {engine::LogLevel::Warning, "warning line 3\nerror line 4\n"},
        {engine::LogLevel::Error, "warning line 3\nerror line 4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        ScopedDisplayLevel level(c.level);
        EXPECT_EQ(stderrOf(logOneOfEach), c.expected);
    }
}

TEST(LogTest, CaptureHookGetsEveryLineWhateverTheDisplayLevel) {
    ScopedDisplayLevel level(engine::LogLevel::Error);
    platformtest::LogCapture capture;
    logOneOfEach();
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"debug line 1", "info line 2", "warning line 3", "error line 4"}));
}

}  // namespace

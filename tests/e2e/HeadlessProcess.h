#pragma once
// Runs the built hosts as child processes and collects what they print. Every run has a
// deadline: a child still running then is killed, so a hanging host fails its test instead
// of stalling the suite.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct HostRun {
    int exitCode = -1;      // the child's exit status; -1 when it was killed or died of a signal
    bool timedOut = false;  // killed at the deadline
    std::string out;        // everything on standard output
    std::string err;        // everything on standard error (the log and the host's messages)

    // The "result: ..." line of standard output, or "" when there is none.
    [[nodiscard]] std::string resultLine() const;
    // Standard output and error together, for failure messages.
    [[nodiscard]] std::string transcript() const;
};

// Paths of the hosts of this build.
std::string headlessBinary();
std::string desktopBinary();

// Environment changes for a child: a variable set to a value, or removed (nullopt).
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs `binary` with `args` (no shell involved) in this process's environment changed by
// `environment`, and waits at most `timeoutSeconds`.
HostRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                   const EnvironmentChanges& environment = {}, double timeoutSeconds = 120);

// Runs vonaro-headless with `args`.
HostRun runHeadless(const std::vector<std::string>& args, double timeoutSeconds = 120);

// What a running host has printed on standard error so far, for a test that waits on it.
struct LiveOutput {
    std::mutex mutex;
    std::condition_variable changed;
    std::string err;
    bool ended = false;
};

// The standard input of a host a test drives (lines written when the test decides), and
// what the host prints meanwhile.
class HostInput {
public:
    HostInput(int fd, LiveOutput& output) : fd_(fd), output_(output) {}
    // Writes `text` and a newline; false once the host no longer reads.
    bool line(const std::string& text);
    // Waits until the host's standard error holds `text`, at most `seconds`; false when it
    // ended or the time ran out first.
    bool awaitOutput(const std::string& text, double seconds = 60);

private:
    int fd_;
    LiveOutput& output_;
};
using HostDriver = std::function<void(HostInput&)>;

// Runs vonaro-headless with `args` (with "--touches -" it reads its touches from the input)
// while `drive` writes its standard input on a thread of its own; the input ends when
// `drive` returns. `drive` must bound its own waits.
HostRun runHeadlessDriven(const std::vector<std::string>& args, const HostDriver& drive, double timeoutSeconds = 120);

}  // namespace e2e

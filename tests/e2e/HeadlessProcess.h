#pragma once
// Runs the built hosts as child processes and collects what they print. Every run has a
// deadline: a child still running then is killed, so a hanging host fails its test instead
// of stalling the suite.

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

}  // namespace e2e

#pragma once
// Runs the built vonaro-headless as a child process and collects what it prints. Every run
// has a deadline: a child still running then is killed, so a hanging host fails its test
// instead of stalling the suite.

#include <string>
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

// Path of the vonaro-headless of this build.
std::string headlessBinary();

// Runs vonaro-headless with `args` (no shell involved) and waits at most `timeoutSeconds`.
HostRun runHeadless(const std::vector<std::string>& args, double timeoutSeconds = 120);

}  // namespace e2e

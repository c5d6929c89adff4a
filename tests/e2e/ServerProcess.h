#pragma once
// Runs the built vonaro-server as a child process on 127.0.0.1 with a free port and a data
// folder of the test's, and waits for the line it prints once it accepts connections
// ("listening on HOST:PORT"). The destructor stops it (SIGTERM, then waits for it).

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class ServerProcess {
public:
    // Path of the vonaro-server of this build; empty when the build has no server.
    static std::string binary();

    // Starts the server with `dataDir` as its data folder and `extraArgs` after it;
    // `waitSeconds` bounds the wait for its listening line. `program` is another
    // vonaro-server to run (an installed one).
    explicit ServerProcess(const std::string& dataDir, double waitSeconds = 60, std::vector<std::string> extraArgs = {},
                           const std::string& program = binary());
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // True once the listening line was read.
    [[nodiscard]] bool started() const { return !base_.empty(); }
    // "http://HOST:PORT", empty when it did not start.
    [[nodiscard]] const std::string& base() const { return base_; }
    // What it printed before the listening line (or before it failed), for messages.
    [[nodiscard]] const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string base_;
    std::string output_;
};

}  // namespace e2e

#pragma once
// Runs the built vonaro-server as a child process on 127.0.0.1 with a free port and the data
// directory it is given, and waits for its ready line ("vonaro-server: listening on
// 127.0.0.1:PORT") before returning. Standard error (the request log) goes to a file in the
// data directory. The child is stopped with SIGTERM, or killed with SIGKILL, and always
// reaped; a child that never prints its ready line is killed after a generous deadline so
// that a broken server fails its test instead of stalling the suite.

#include <string>
#include <vector>

namespace servertest {

// Path of the vonaro-server of this build.
std::string serverBinary();

class ServerProcess {
public:
    // Starts the server with --listen 127.0.0.1:0 --data-dir `dataDir` --replay-checkers 2 and
    // `extraArgs` (a later flag wins).
    ServerProcess(const std::string& dataDir, const std::vector<std::string>& extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    [[nodiscard]] bool ready() const { return port_ > 0; }
    [[nodiscard]] int port() const { return port_; }
    // Everything the child printed on standard output so far.
    [[nodiscard]] const std::string& output() const { return out_; }
    // The request log (standard error) so far.
    [[nodiscard]] std::string log() const;

    // Waits until the request log holds `text` (the line of a request is written just after
    // its answer); false if it never comes within the deadline.
    bool waitForLog(const std::string& text) const;

    // SIGTERM and wait; returns the exit status (-1 when killed by a signal).
    int stop();
    // SIGKILL and wait.
    void kill();

private:
    int wait();

    int pid_ = -1;
    int outFd_ = -1;
    int port_ = -1;
    std::string out_;
    std::string logPath_;
};

// Runs the server with `args` to its end (for start-up failures); returns the exit status
// and puts standard error into `err`.
int runServerToEnd(const std::vector<std::string>& args, std::string& err);

}  // namespace servertest

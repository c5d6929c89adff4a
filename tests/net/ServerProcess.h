#pragma once
// Runs the built vonaro-server as a child process on 127.0.0.1 with a free port and a fresh
// data folder, and waits for the line it prints once it accepts connections ("listening on
// HOST:PORT"), never for a fixed time. Its output is drained on a thread of its own, so the
// child never blocks on a full pipe; the destructor stops it (SIGTERM, then waits).

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

class ServerProcess {
public:
    // Starts `binary --listen 127.0.0.1:0 --data-dir dataDir`; check started().
    ServerProcess(const std::string& binary, const std::string& dataDir);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // True once the ready line came (within a guard of 30 s); false when the child ended or
    // stayed silent.
    [[nodiscard]] bool started() const { return port_ != 0; }
    // "http://127.0.0.1:PORT".
    [[nodiscard]] std::string baseUrl() const;
    // Everything the child printed so far, for failure messages.
    [[nodiscard]] std::string output() const;

private:
    void drain(int fd);
    bool waitForReadyLine();

    int pid_ = -1;
    int port_ = 0;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool ended_ = false;
};

}  // namespace nettest

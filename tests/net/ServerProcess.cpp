#include "tests/net/ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace nettest {

namespace {

constexpr const char* kReadyText = "listening on ";
constexpr auto kGuard = std::chrono::seconds(30);

}  // namespace

ServerProcess::ServerProcess(const std::string& binary, const std::string& dataDir) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    std::vector<std::string> args{binary, "--listen", "127.0.0.1:0", "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Both streams into the pipe: the ready line and the request log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (failed != 0) {
        ::close(pipeFds[0]);
        return;
    }
    pid_ = pid;
    reader_ = std::thread([this, fd = pipeFds[0]] { drain(fd); });
    if (!waitForReadyLine()) port_ = 0;
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (reader_.joinable()) reader_.join();  // the pipe ends with the child
}

void ServerProcess::drain(int fd) {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(chunk, static_cast<size_t>(n));
        changed_.notify_all();
    }
    ::close(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

bool ServerProcess::waitForReadyLine() {
    std::unique_lock<std::mutex> lock(mutex_);
    size_t lineEnd = std::string::npos;
    size_t at = std::string::npos;
    const bool ready = changed_.wait_for(lock, kGuard, [&] {
        at = output_.find(kReadyText);
        lineEnd = at == std::string::npos ? at : output_.find('\n', at);
        return lineEnd != std::string::npos || ended_;
    });
    if (!ready || lineEnd == std::string::npos) return false;
    const std::string address = output_.substr(at + std::char_traits<char>::length(kReadyText),
                                               lineEnd - at - std::char_traits<char>::length(kReadyText));
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos) return false;
    port_ = std::atoi(address.c_str() + colon + 1);
    return port_ > 0;
}

std::string ServerProcess::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string ServerProcess::output() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

}  // namespace nettest

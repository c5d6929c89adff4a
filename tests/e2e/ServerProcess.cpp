#include "ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "support/EmulatedCommand.h"

namespace e2e {
namespace {

constexpr const char* kListening = "listening on ";

// Only async-signal-safe calls here: the command is built before the fork.
[[noreturn]] void execServer(std::vector<char*>& argv, int outFd) {
    ::dup2(outFd, STDOUT_FILENO);
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDERR_FILENO);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace

std::string ServerProcess::binary() {
#if defined(VONARO_SERVER_BINARY)
    return VONARO_SERVER_BINARY;
#else
    return {};
#endif
}

ServerProcess::ServerProcess(const std::string& dataDir, double waitSeconds, std::vector<std::string> extraArgs,
                             const std::string& program) {
    // Two replay checkers, since suites run many servers at once. A later flag wins.
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--data-dir", dataDir, "--replay-checkers", "2"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<std::string> command = testsupport::commandFor(program, args);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) execServer(argv, pipeFds[1]);
    ::close(pipeFds[1]);
    outFd_ = pipeFds[0];
    if (pid_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::size_t at = output_.find(kListening);
        const std::size_t end = at == std::string::npos ? at : output_.find('\n', at);
        if (end != std::string::npos) {
            base_ = "http://" + output_.substr(at + std::char_traits<char>::length(kListening),
                                               end - at - std::char_traits<char>::length(kListening));
            return;
        }
        pollfd fd{outFd_, POLLIN, 0};
        if (::poll(&fd, 1, 100) < 0 && errno != EINTR) return;
        if ((fd.revents & (POLLIN | POLLHUP)) == 0) continue;
        char buffer[512];
        const ssize_t n = ::read(outFd_, buffer, sizeof buffer);
        if (n == 0) return;  // it ended without listening
        if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
    }
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (outFd_ >= 0) ::close(outFd_);
}

}  // namespace e2e

#include "ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/EmulatedCommand.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kReadyDeadline = std::chrono::seconds(60);
constexpr const char* kReadyPrefix = "vonaro-server: listening on 127.0.0.1:";

// Starts the binary with `args`, standard output into a pipe, standard error into `errPath`.
int spawn(const std::vector<std::string>& args, const std::string& errPath, int& outFd) {
    const std::vector<std::string> command = testsupport::commandFor(serverBinary(), args);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const int pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errFd >= 0) ::dup2(errFd, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::execv(command[0].c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    outFd = pipeFds[0];
    return pid;
}

int statusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string serverBinary() {
    return VONARO_SERVER_BINARY;
}

ServerProcess::ServerProcess(const std::string& dataDir, const std::vector<std::string>& extraArgs)
    : logPath_(dataDir + "/server.log") {
    // Two replay checkers unless a test asks for more: suites run many servers at once.
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", dataDir, "--replay-checkers", "2"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid_ = spawn(args, logPath_, outFd_);
    if (pid_ < 0) return;
    const auto deadline = Clock::now() + kReadyDeadline;
    while (Clock::now() < deadline) {
        const size_t at = out_.find(kReadyPrefix);
        const size_t end = at == std::string::npos ? std::string::npos : out_.find('\n', at);
        if (end != std::string::npos) {
            port_ = std::stoi(out_.substr(at + std::string(kReadyPrefix).size()));
            return;
        }
        pollfd fd{outFd_, POLLIN, 0};
        if (::poll(&fd, 1, 1000) < 0 && errno != EINTR) break;
        if ((fd.revents & (POLLIN | POLLHUP)) == 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(outFd_, buffer, sizeof buffer);
        if (n <= 0) break;  // the child closed its output: it ended without being ready
        out_.append(buffer, static_cast<size_t>(n));
    }
    kill();
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) kill();
    if (outFd_ >= 0) ::close(outFd_);
}

std::string ServerProcess::log() const {
    std::ifstream in(logPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ServerProcess::waitForLog(const std::string& text) const {
    const auto deadline = Clock::now() + kReadyDeadline;
    while (Clock::now() < deadline) {
        if (log().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int ServerProcess::wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    port_ = -1;
    return statusOf(status);
}

int ServerProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return wait();
}

void ServerProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
}

int runServerToEnd(const std::vector<std::string>& args, std::string& err) {
    const std::string errPath = "/tmp/vonaro-server-run-" + std::to_string(::getpid()) + ".err";
    int outFd = -1;
    const int pid = spawn(args, errPath, outFd);
    if (pid < 0) return -1;
    // A server that should have ended but serves instead is killed at the deadline.
    const auto deadline = Clock::now() + kReadyDeadline;
    char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd fd{outFd, POLLIN, 0};
        if (::poll(&fd, 1, 1000) > 0 && ::read(outFd, buffer, sizeof buffer) <= 0) break;
    }
    ::close(outFd);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(errPath);
    std::ostringstream text;
    text << in.rdbuf();
    err = text.str();
    ::unlink(errPath.c_str());
    return statusOf(status);
}

}  // namespace servertest

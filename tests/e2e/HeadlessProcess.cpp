#include "HeadlessProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <sstream>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Reads what is available on `fd` into `into`; false once the writer has closed it.
bool drain(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }
    return n < 0 && errno == EINTR;
}

// This process's environment with `changes` applied, as NAME=VALUE entries.
std::vector<std::string> changedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool changed = false;
        for (const auto& change : changes) changed = changed || change.first == name;
        if (!changed) entries.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value) entries.push_back(name + "=" + *value);
    return entries;
}

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (const std::string& text : texts) list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return list;
}

// Only async-signal-safe calls here: everything the child needs is built before the fork.
[[noreturn]] void execChild(const std::string& binary, std::vector<char*>& argv, std::vector<char*>& envp, int outFd,
                            int errFd) {
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::execve(binary.c_str(), argv.data(), envp.data());
    constexpr char kMessage[] = "cannot run the program\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(127);
}

}  // namespace

std::string HostRun::resultLine() const {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("result:", 0) == 0) return line;
    return "";
}

std::string HostRun::transcript() const {
    return "exit " + std::to_string(exitCode) + (timedOut ? " (killed at the deadline)" : "") + "\n--- stdout\n" + out +
           "--- stderr\n" + err;
}

std::string headlessBinary() { return VONARO_BINARY_DIR "/hosts/headless/vonaro-headless"; }

std::string desktopBinary() { return VONARO_BINARY_DIR "/hosts/desktop/vonaro"; }

HostRun runHeadless(const std::vector<std::string>& args, double timeoutSeconds) {
    return runProgram(headlessBinary(), args, {}, timeoutSeconds);
}

HostRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                   const EnvironmentChanges& environment, double timeoutSeconds) {
    HostRun run;
    std::vector<std::string> argTexts{binary};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    const std::vector<std::string> envTexts = changedEnvironment(environment);
    std::vector<char*> argv = pointers(argTexts), envp = pointers(envTexts);
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) execChild(binary, argv, envp, outPipe[1], errPipe[1]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        run.err = "fork failed";
        return run;
    }

    const auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (!drain(fds[i].fd, *sinks[i])) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);

    // Both pipes are closed (or the deadline passed): wait for the exit, still within the deadline.
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(pid, &status, WNOHANG)) == 0 || (waited < 0 && errno == EINTR)) {
        if (Clock::now() >= deadline && !run.timedOut) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (waited < 0) return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status) && !run.timedOut) run.err += "\n(killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    return run;
}

}  // namespace e2e

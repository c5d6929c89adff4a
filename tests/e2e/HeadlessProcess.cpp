#include "HeadlessProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <sstream>

#include "support/EmulatedCommand.h"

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

void share(LiveOutput& live, const std::string& err, bool ended) {
    {
        std::lock_guard<std::mutex> lock(live.mutex);
        if (live.err.size() != err.size()) live.err = err;
        live.ended = ended;
    }
    live.changed.notify_all();
}

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (const std::string& text : texts) list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return list;
}

// Only async-signal-safe calls here: everything the child needs is built before the fork.
[[noreturn]] void execChild(const std::string& binary, std::vector<char*>& argv, std::vector<char*>& envp, int inFd,
                            int outFd, int errFd) {
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    const int input = inFd >= 0 ? inFd : ::open("/dev/null", O_RDONLY);
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    ::execve(binary.c_str(), argv.data(), envp.data());
    constexpr char kMessage[] = "cannot run the program\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(127);
}

// Runs `binary` as runProgram does, its standard input `inFd` (-1: none); `started` runs
// once the child is there.
HostRun runChild(const std::string& binary, const std::vector<std::string>& args,
                 const EnvironmentChanges& environment, double timeoutSeconds, int inFd,
                 const std::function<void()>& started, LiveOutput* live = nullptr);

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

bool HostInput::line(const std::string& text) {
    const std::string bytes = text + "\n";
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool HostInput::awaitOutput(const std::string& text, double seconds) {
    std::unique_lock<std::mutex> lock(output_.mutex);
    output_.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return output_.ended || output_.err.find(text) != std::string::npos; });
    return output_.err.find(text) != std::string::npos;
}

HostRun runHeadlessDriven(const std::vector<std::string>& args, const HostDriver& drive, double timeoutSeconds) {
    int input[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return HostRun{};
    LiveOutput live;
    std::thread driver;
    const auto start = [&] {
        ::close(input[0]);
        driver = std::thread([&drive, &live, fd = input[1]] {
            HostInput feed(fd, live);
            drive(feed);
            ::shutdown(fd, SHUT_WR);
        });
    };
    HostRun run = runChild(headlessBinary(), args, {}, timeoutSeconds, input[0], start, &live);
    if (driver.joinable()) {
        driver.join();
    } else {
        ::close(input[0]);  // no child was started
    }
    ::close(input[1]);
    return run;
}

HostRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                   const EnvironmentChanges& environment, double timeoutSeconds) {
    return runChild(binary, args, environment, timeoutSeconds, -1, [] {});
}

namespace {

HostRun runChild(const std::string& binary, const std::vector<std::string>& args,
                 const EnvironmentChanges& environment, double timeoutSeconds, int inFd,
                 const std::function<void()>& started, LiveOutput* live) {
    HostRun run;
    const std::vector<std::string> argTexts = testsupport::commandFor(binary, args);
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
    if (pid == 0) execChild(argTexts[0], argv, envp, inFd, outPipe[1], errPipe[1]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        run.err = "fork failed";
        return run;
    }
    started();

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
        if (live) share(*live, run.err, open == 0);
    }
    if (live) share(*live, run.err, true);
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

}  // namespace

}  // namespace e2e

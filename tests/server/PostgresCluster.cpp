#include "PostgresCluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace servertest {
namespace {

constexpr const char* kServerUser = "postgres";
constexpr int kStartAttempts = 3;

// A port that was free a moment ago (the server takes it right after).
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string PostgresCluster::binDir() {
    std::error_code ignored;
    for (const char* version : {"15", "16", "17", "14", "13"}) {
        const std::string dir = std::string("/usr/lib/postgresql/") + version + "/bin";
        if (std::filesystem::exists(dir + "/initdb", ignored) && std::filesystem::exists(dir + "/pg_ctl", ignored)) {
            return dir;
        }
    }
    return {};
}

PostgresCluster::PostgresCluster() : bin_(binDir()) {
    if (bin_.empty()) {
        error_ = "PostgreSQL server programs (initdb, pg_ctl) are not installed";
        return;
    }
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam(kServerUser);
        if (user == nullptr) {
            error_ = std::string("running as root, and there is no '") + kServerUser + "' user to run PostgreSQL as";
            return;
        }
        if (::chown(folder_.path().c_str(), user->pw_uid, user->pw_gid) != 0) {
            error_ = "cannot hand the cluster folder to the postgres user";
            return;
        }
    }
    if (!run({bin_ + "/initdb", "-D", folder_ / "data", "-A", "trust", "-U", "vonaro", "-E", "UTF8",
              "--locale=C", "--no-sync"})) {
        return;
    }
    start();
}

PostgresCluster::~PostgresCluster() {
    if (running_) stop();
}

std::string PostgresCluster::url() const {
    return "postgresql://vonaro@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

bool PostgresCluster::start() {
    for (int attempt = 0; attempt < kStartAttempts && !running_; ++attempt) {
        if (port_ == 0 || attempt > 0) port_ = freePort();
        // fsync off: the tests kill the game server and stop this one, never the machine.
        const std::string settings = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
                                     " -c unix_socket_directories=" + folder_.path() +
                                     " -c max_connections=400 -c fsync=off";
        running_ = run({bin_ + "/pg_ctl", "start", "-w", "-t", "120", "-D", folder_ / "data", "-l",
                        folder_ / "server.log", "-o", settings});
    }
    return running_;
}

bool PostgresCluster::stop() {
    const bool stopped = run({bin_ + "/pg_ctl", "stop", "-w", "-t", "120", "-m", "immediate", "-D", folder_ / "data"});
    if (stopped) running_ = false;
    return stopped;
}

bool PostgresCluster::run(const std::vector<std::string>& command) {
    std::vector<std::string> line;
    if (::geteuid() == 0) line = {"/usr/sbin/runuser", "-u", kServerUser, "--"};
    line.insert(line.end(), command.begin(), command.end());
    const std::string outPath = folder_ / "command.out";
    const int pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (const std::string& arg : line) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error_ = command[0] + " failed: " + readText(outPath) + readText(folder_ / "server.log");
    return false;
}

}  // namespace servertest

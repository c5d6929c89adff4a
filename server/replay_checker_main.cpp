// vonaro-replay-checker: plays the replays the server sends it (ReplayCheckChannel, on
// standard input and output) with the game's headless play screen and answers each one's
// result. Started by the server's ReplayCheckerPool, one per pool slot; it ends when its
// input ends (the server has gone).
//
// The game is started once; each replay is played in a forked copy of this process, which
// answers and exits: every check begins from the same clean game (no touch, timer, action or
// scene left by the one before), and the memory a check took is given back when it ends.
// A check that runs longer than kCheckSeconds is stopped and answered as refused.
//
//   vonaro-replay-checker --songs DIR --game-resources DIR --work-dir DIR

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "ReplayCheckChannel.h"
#include "ReplayGame.h"
#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"
#include "play/GameScene.h"

using namespace vonaro::server;

namespace {

// Far above the heaviest check the server's bounds let through (well under a second).
constexpr unsigned kCheckSeconds = 20;

// The answer line of one replay, in the forked copy.
std::string checkOne(const std::string& bytes) {
    std::string error;
    auto replay = Replay::decode(bytes, error);
    if (!replay) return std::string(ReplayCheckChannel::kRefused) + "it cannot be read: " + error;
    std::string failure = "the game stopped on an error";
    const auto record = ReplayGame::play(std::move(*replay), failure);
    if (!record) return std::string(ReplayCheckChannel::kRefused) + failure;
    return std::string(ReplayCheckChannel::kResult) + GameScene::lastResult()->describe();
}

// Plays the replay in a child process and returns its answer line.
std::string checkInChild(const std::string& bytes) {
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return std::string(ReplayCheckChannel::kRefused) + "the checker cannot start a game: " + std::strerror(errno);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const rlimit cpu{kCheckSeconds, kCheckSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::alarm(kCheckSeconds);
        ReplayCheckChannel::writeAll(channel[1], checkOne(bytes) + "\n");
        ::_exit(0);
    }
    ::close(channel[1]);
    std::optional<std::string> line;
    if (child > 0) line = ReplayCheckChannel::readLine(channel[0], std::nullopt);
    ::close(channel[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    if (line) return *line;
    if (child > 0 && WIFSIGNALED(status))
        return std::string(ReplayCheckChannel::kRefused) + "the game stopped (" + strsignal(WTERMSIG(status)) +
               "; longer than " + std::to_string(kCheckSeconds) + " s or out of memory)";
    return std::string(ReplayCheckChannel::kRefused) + "the game stopped on an error";
}

int usage() {
    std::fputs("usage: vonaro-replay-checker --songs DIR --game-resources DIR --work-dir DIR\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> values;
    for (int i = 1; i + 1 < argc; i += 2) values[argv[i]] = argv[i + 1];
    if (argc % 2 == 0 || values.size() != 3 || !values.count("--songs") || !values.count("--game-resources") ||
        !values.count("--work-dir"))
        return usage();
    ::signal(SIGPIPE, SIG_IGN);
    engine::installImageCodecs();
    engine::installTtfText();
    ReplayGame::start({values["--songs"], values["--game-resources"], values["--work-dir"]});
    while (const auto request = ReplayCheckChannel::readRequest(STDIN_FILENO)) {
        if (!ReplayCheckChannel::writeAll(STDOUT_FILENO, checkInChild(*request) + "\n")) break;
    }
    return 0;
}

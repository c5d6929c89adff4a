// vonaro-replay-checker: checks the replays the server sends it (ReplayCheckChannel, on
// standard input and output) against what they must be (ReplayRules), plays each one with
// the game's headless play screen (HeadlessGame) and answers its result. Started by the server's ReplayCheckerPool, one per pool slot; it ends when its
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
#include "ReplayRules.h"
#include "app/HeadlessGame.h"
#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"

using namespace vonaro::server;

namespace {

// Far above the heaviest check the server's bounds let through (well under a second).
constexpr unsigned kCheckSeconds = 20;

std::string refused(int status, const std::string& reason) {
    return std::string(ReplayCheckChannel::kRefused) + std::to_string(status) + " " + reason;
}

// The answer line of one request (the replay, then what it must be), in the forked copy.
std::string checkOne(const std::vector<std::string>& request) {
    const auto expected = request.empty() ? std::nullopt
                                          : ReplayExpectation::fromFields({request.begin() + 1, request.end()});
    if (!expected) return refused(500, "the server sent a malformed check");
    std::string error;
    auto replay = Replay::decode(request[0], error);
    if (!replay) return refused(400, "field replay: " + error);
    if (const auto refusal = ReplayRules::refusal(*replay, *expected)) return refused(refusal->status, refusal->reason);
    std::string failure = "the game stopped on an error";
    const auto result = HeadlessGame::play(std::move(*replay), expected->musicFile, failure);
    if (!result) return refused(400, "the replay cannot be played: " + failure);
    return std::string(ReplayCheckChannel::kResult) + result->describe();
}

// Checks the request in a child process and returns its answer line.
std::string checkInChild(const std::vector<std::string>& request) {
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        return refused(500, std::string("the checker cannot start a game: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const rlimit cpu{kCheckSeconds, kCheckSeconds};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::alarm(kCheckSeconds);
        ReplayCheckChannel::writeAll(channel[1], checkOne(request) + "\n");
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
        return refused(400, std::string("the replay cannot be played: the game stopped (") + strsignal(WTERMSIG(status)) +
                                "; longer than " + std::to_string(kCheckSeconds) + " s or out of memory)");
    return refused(500, "the checker cannot start a game");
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
    HeadlessGame::start({values["--songs"], values["--game-resources"], values["--work-dir"]});
    while (const auto request = ReplayCheckChannel::readRequest(STDIN_FILENO)) {
        if (!ReplayCheckChannel::writeAll(STDOUT_FILENO, checkInChild(*request) + "\n")) break;
    }
    return 0;
}

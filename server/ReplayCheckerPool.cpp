/*
 * Runs each check in one of several child processes, each reached through its own socket pair.
 * check() takes a checker from idle_, writes the request, reads one line and gives the checker
 * back; after a Failed answer it first kills that process and starts another. mutex_ guards idle_,
 * all_ and waiting_, but is not held during the exchange or the replacement, so other checks go on
 * meanwhile. A checker that is in all_ but not in idle_ belongs to the thread that took it.
 */
#include "ReplayCheckerPool.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "ReplayCheckChannel.h"

namespace vonaro::server {
namespace {

// The kernel's struct sched_attr (its first version, 48 bytes), which this C library does not
// declare.
struct SchedulingAttributes {
    // Tells the kernel which version of the struct it gets: 4 + 4 + 8 + 4 + 4 + 3 * 8 = 48 bytes.
    // The fields' order and widths are the kernel's and must stay.
    uint32_t size = sizeof(SchedulingAttributes);
    uint32_t policy = 0;
    uint64_t flags = 0;
    int32_t nice = 0;
    uint32_t priority = 0;
    uint64_t runtime = 0;  // SCHED_OTHER and SCHED_BATCH: the time slice, in nanoseconds
    uint64_t deadline = 0;
    uint64_t period = 0;
};

// Makes the calling process a checker in the scheduler's eyes (see the header): batch work at
// nice kCheckerNice with a short slice, else what the kernel takes of it. Called between fork
// and exec: only the system calls themselves.
void scheduleAsChecker() {
    SchedulingAttributes attributes;
    attributes.policy = SCHED_BATCH;
    attributes.nice = ReplayCheckerPool::kCheckerNice;
    // Microseconds to nanoseconds: 100 becomes 100000.
    attributes.runtime = ReplayCheckerPool::kCheckerSliceMicros * 1000ULL;
    if (::syscall(SYS_sched_setattr, 0, &attributes, 0) == 0) return;
    // The second try asks for the same policy and nice value with the default slice; if that is
    // refused too, only the nice value is set.
    attributes.runtime = 0;
    if (::syscall(SYS_sched_setattr, 0, &attributes, 0) == 0) return;
    ::setpriority(PRIO_PROCESS, 0, ReplayCheckerPool::kCheckerNice);
}

}  // namespace

ReplayCheckerPool::ReplayCheckerPool(Settings settings) : settings_(std::move(settings)) {
    // With no checker at all every check would be answered Busy, so 0 is raised to 1.
    settings_.checkers = std::max<size_t>(settings_.checkers, 1);
    for (size_t i = 0; i < settings_.checkers; ++i) {
        const Checker checker = spawn();
        idle_.push_back(checker);
        all_.push_back(checker);
    }
}

// No check() may still be running: it would go on using the mutex and a checker that are gone.
ReplayCheckerPool::~ReplayCheckerPool() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Checker& checker : all_) stop(checker);
}

ReplayCheckerPool::Checker ReplayCheckerPool::spawn() const {
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0)
        throw std::runtime_error(std::string("cannot make a replay checker's channel: ") + std::strerror(errno));
    // Everything that allocates is done before the fork, since another thread may hold the
    // allocator's lock at that moment. `words` is complete before pointers into it are taken, as
    // growing it would move the strings.
    std::vector<std::string> words{settings_.executable};
    words.insert(words.end(), settings_.args.begin(), settings_.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec in a process with threads.
        ::dup2(channel[1], STDIN_FILENO);
        ::dup2(channel[1], STDOUT_FILENO);
        ::close_range(3, ~0U, 0);
        // Set before exec, which keeps the scheduling, so the checker has it from its first
        // instruction.
        scheduleAsChecker();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(channel[1]);
    if (pid < 0) {
        ::close(channel[0]);
        throw std::runtime_error(std::string("cannot start a replay checker: ") + std::strerror(errno));
    }
    // The server keeps only its own end. With the checker's end closed here, a checker that exits
    // shows up as the end of the stream.
    return Checker{pid, channel[0]};
}

void ReplayCheckerPool::stop(Checker& checker) {
    if (checker.channel >= 0) ::close(checker.channel);
    // The test matters: kill() with pid -1 would signal every process the server may signal.
    // SIGKILL also ends a stuck checker, so waitpid() does not wait on it for long, and the reset
    // below makes a second stop() harmless.
    if (checker.pid > 0) {
        ::kill(checker.pid, SIGKILL);
        ::waitpid(checker.pid, nullptr, 0);
    }
    checker = Checker{};
}

std::optional<ReplayCheckerPool::Checker> ReplayCheckerPool::takeIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (idle_.empty()) {
        // With maxWaiting 4, a fifth caller is turned away while four wait. With no checker left
        // there is nothing to wait for.
        if (waiting_ >= settings_.maxWaiting || all_.empty()) return std::nullopt;
        ++waiting_;
        // Waiting releases the mutex. The condition is tested again on waking, since a new caller
        // may have taken the returned checker first.
        returned_.wait(lock, [this] { return !idle_.empty() || all_.empty(); });
        --waiting_;
        if (idle_.empty()) return std::nullopt;  // no checker could be restarted
    }
    const Checker checker = idle_.back();
    idle_.pop_back();
    return checker;
}

void ReplayCheckerPool::giveBack(Checker checker) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(checker);
    }
    returned_.notify_one();
}

ReplayCheckerPool::Answer ReplayCheckerPool::answerOf(const std::optional<std::string>& line) {
    Answer answer;
    if (!line) {
        answer.reason = "the replay checker stopped answering";
        return answer;
    }
    const std::string result = ReplayCheckChannel::kResult;
    const std::string refused = ReplayCheckChannel::kRefused;
    if (line->compare(0, result.size(), result) == 0) {
        if (const auto played = PlayResult::parse(line->substr(result.size()))) {
            answer.kind = Answer::Kind::Played;
            answer.result = *played;
            return answer;
        }
    } else if (line->compare(0, refused.size(), refused) == 0) {
        // "refused STATUS reason"
        const std::string rest = line->substr(refused.size());
        // For "refused 403 some reason", `rest` is "403 some reason": the status is "403" and the
        // reason all that follows the first space. Exactly three digits are required, so std::stoi
        // cannot throw.
        const size_t space = rest.find(' ');
        const std::string status = rest.substr(0, space);
        if (space != std::string::npos && status.size() == 3 && status.find_first_not_of("0123456789") == std::string::npos) {
            answer.kind = Answer::Kind::Refused;
            answer.status = std::stoi(status);
            answer.reason = rest.substr(space + 1);
            return answer;
        }
    }
    // A "result " line that PlayResult::parse() rejects ends here too, so it counts as Failed and
    // costs the checker its place.
    answer.reason = "the replay checker answered something else than a result";
    return answer;
}

ReplayCheckerPool::Answer ReplayCheckerPool::check(const std::vector<std::string>& request) {
    if (metrics_ != nullptr) metrics_->replayQueued();
    auto checker = takeIdle();
    if (!checker) {
        if (metrics_ != nullptr) metrics_->replayRefused();
        return Answer{Answer::Kind::Busy, {}, 503, {}};
    }
    if (metrics_ != nullptr) metrics_->replayStarted();
    // The clock starts once a checker is held: time spent waiting for one uses up neither the
    // deadline nor the reported duration.
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::seconds(kAnswerSeconds);
    std::optional<std::string> line;
    if (ReplayCheckChannel::writeRequest(checker->channel, request, deadline))
        line = ReplayCheckChannel::readLine(checker->channel, deadline);
    // When the request could not be written, `line` is still empty and the answer becomes Failed.
    const Answer answer = answerOf(line);
    if (metrics_ != nullptr) {
        metrics_->replayFinished(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
    }
    // A late answer left in the old channel would be read as the next request's, so the channel is
    // never used again.
    if (answer.kind == Answer::Kind::Failed) {
        // Gone, stuck or confused: a new one takes its place.
        const Checker old = *checker;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Removed before stop() reaps it: once reaped, its pid may go to another thread's new
            // checker, which this comparison would then remove as well.
            all_.erase(std::remove_if(all_.begin(), all_.end(), [&](const Checker& c) { return c.pid == old.pid; }),
                       all_.end());
        }
        stop(*checker);
        try {
            *checker = spawn();
        } catch (const std::runtime_error&) {
            // The pool is one smaller until the server restarts; the check says it failed.
            returned_.notify_all();
            return answer;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        all_.push_back(*checker);
    }
    // The lock taken above ended with its block; giveBack() locks the same mutex, which is not
    // recursive.
    giveBack(*checker);
    return answer;
}

}  // namespace vonaro::server

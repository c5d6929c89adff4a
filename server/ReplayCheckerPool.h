#pragma once
// A pool of replay checker processes (vonaro-replay-checker), each a game of its own: the
// engine keeps its state in process-wide singletons, so one process can hold one game. The
// processes (and the fork each check runs in, which inherits it) are scheduled so that
// requests are answered first while checks take the rest of the machine: nice kCheckerNice,
// as batch work (SCHED_BATCH: a check that starts never preempts a request thread) with a
// time slice of kCheckerSliceMicros: a check running where a request thread wakes has
// usually used up that slice and gives the core up at the wake-up, where with the default
// slice it kept it for the rest of that one (several milliseconds, until the next tick). The nice weight is unchanged, so under a load of other normal-priority
// processes checks still get their share of the cores and go on. A kernel without custom
// slices (before Linux 6.12) keeps the default slice; where sched_setattr is refused, the
// nice alone.
//
// check() is called from many request threads at once: it takes an idle checker, sends it
// the replay and waits for its answer. When every checker is busy, up to `maxWaiting`
// callers wait for one; a caller past that is answered Busy at once. A checker that has gone
// or does not answer within kAnswerSeconds is replaced (the check answered Failed); with no
// checker left (none could be restarted) every check is answered Busy.
// Destroying the pool closes the checkers' input (they exit) and reaps them.

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Metrics.h"
#include "play/PlayResult.h"

namespace vonaro::server {

class ReplayCheckerPool {
public:
    static constexpr int kAnswerSeconds = 30;
    static constexpr int kCheckerNice = 10;
    // The checkers' time slice: the shortest one Linux gives (sched_setattr's sched_runtime for
    // a fair-class thread is clamped to 100 us .. 100 ms).
    static constexpr unsigned kCheckerSliceMicros = 100;

    struct Settings {
        std::string executable;         // vonaro-replay-checker
        std::vector<std::string> args;  // its arguments (HeadlessGame's folders)
        size_t checkers = 1;
        size_t maxWaiting = 4;
    };

    struct Answer {
        enum class Kind { Played, Refused, Busy, Failed } kind = Kind::Failed;
        PlayResult result;   // when Played
        int status = 500;    // when Refused: the HTTP status the checker gave
        std::string reason;  // when Refused or Failed
    };

    // Starts the checkers; throws std::runtime_error when one cannot be started.
    explicit ReplayCheckerPool(Settings settings);
    ~ReplayCheckerPool();
    ReplayCheckerPool(const ReplayCheckerPool&) = delete;
    ReplayCheckerPool& operator=(const ReplayCheckerPool&) = delete;

    // Checks and plays a request (ReplayCheckChannel's parts) on a checker.
    Answer check(const std::vector<std::string>& request);

    [[nodiscard]] size_t checkers() const { return settings_.checkers; }
    // From now on every check is reported to `metrics` (queued, running, refused, time);
    // call before serving. `metrics` outlives the pool.
    void reportTo(Metrics& metrics) { metrics_ = &metrics; }

private:
    struct Checker {
        pid_t pid = -1;
        int channel = -1;
    };

    Checker spawn() const;
    static void stop(Checker& checker);
    std::optional<Checker> takeIdle();
    void giveBack(Checker checker);
    static Answer answerOf(const std::optional<std::string>& line);

    Settings settings_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<Checker> idle_;
    std::vector<Checker> all_;  // for the destructor: every checker started and not replaced
    size_t waiting_ = 0;
    Metrics* metrics_ = nullptr;
};

}  // namespace vonaro::server

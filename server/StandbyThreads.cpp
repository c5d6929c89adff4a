#include "StandbyThreads.h"

namespace vonaro::server {
namespace {

thread_local StandbyThreads* tSetStandbys = nullptr;

}  // namespace

void StandbyThreads::serveFor(StandbyThreads* standbys) { tSetStandbys = standbys; }

StandbyThreads* StandbyThreads::ofThisThread() { return tSetStandbys; }

bool StandbyThreads::awaitTurn() {
    std::unique_lock<std::mutex> lock(mutex_);
    turnFree_.wait(lock, [this] { return stopping_ || serving_ < waiting_; });
    if (stopping_) return false;
    ++serving_;
    return true;
}

bool StandbyThreads::keepTurn() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_ && serving_ <= waiting_) return true;
    --serving_;
    return false;
}

void StandbyThreads::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    turnFree_.notify_all();
}

void StandbyThreads::waitBegins() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++waiting_;
    }
    turnFree_.notify_one();
}

void StandbyThreads::waitEnds() {
    const std::lock_guard<std::mutex> lock(mutex_);
    --waiting_;
}

}  // namespace vonaro::server

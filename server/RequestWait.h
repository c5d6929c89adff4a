#pragma once
// Marks the calling request thread as waiting, for as long as it lives, on something that
// takes milliseconds or more and no CPU of its own (a replay check in another process, a
// database's sync to disk): a standby thread of the thread's transport set serves in its
// place meanwhile (StandbyThreads). On a thread that serves no transport set (a test, a
// command) it does nothing. Scoped, one thread: made and destroyed on the same thread.

#include "StandbyThreads.h"

namespace vonaro::server {

class RequestWait {
public:
    RequestWait() : standbys_(StandbyThreads::ofThisThread()) {
        if (standbys_ != nullptr) standbys_->waitBegins();
    }
    ~RequestWait() {
        if (standbys_ != nullptr) standbys_->waitEnds();
    }
    RequestWait(const RequestWait&) = delete;
    RequestWait& operator=(const RequestWait&) = delete;

private:
    StandbyThreads* const standbys_;
};

}  // namespace vonaro::server

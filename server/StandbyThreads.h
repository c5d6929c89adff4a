#pragma once
// The standby threads of one epoll set of the transport (HttpServer). A set serves with its
// usual threads, about as many as there are cores for them; a standby takes a turn only
// while one of the set's threads waits (a RequestWait: a replay check, a database's sync)
// instead of computing, so that a waiting request never holds up the set's other
// connections, and idle standbys sleep here rather than on the set's epoll (threads beyond
// the cores would only take turns at each ready socket and at the set's kernel lock).
//
// A turn lasts while no more standbys serve than threads wait; a standby whose turn has
// ended finishes the event it holds first. Threads: any; a request thread learns its set's
// standbys through serveFor, which the transport calls once on each of its threads.

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace vonaro::server {

class StandbyThreads {
public:
    StandbyThreads() = default;
    StandbyThreads(const StandbyThreads&) = delete;
    StandbyThreads& operator=(const StandbyThreads&) = delete;

    // For a standby: blocks until a thread of the set waits and no other standby has taken
    // its turn, then takes it; false once stop() was called.
    bool awaitTurn();
    // For a standby holding a turn: true while the turn lasts; false when it has ended (the
    // wait it stood in for is over), and the standby no longer holds it.
    bool keepTurn();
    // Ends every wait in awaitTurn, now and later.
    void stop();

    // The standbys of the set the calling thread serves from now on (null: none).
    static void serveFor(StandbyThreads* standbys);
    // Those of the calling thread's set, or null on a thread that serves none.
    static StandbyThreads* ofThisThread();

    // A thread of the set starts or ends a wait (RequestWait).
    void waitBegins();
    void waitEnds();

private:
    std::mutex mutex_;
    std::condition_variable turnFree_;
    size_t waiting_ = 0;  // threads of the set in a wait
    size_t serving_ = 0;  // standbys holding a turn
    bool stopping_ = false;
};

}  // namespace vonaro::server

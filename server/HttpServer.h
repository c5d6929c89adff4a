#pragma once
// The server's HTTP/1.1 transport: one listening socket and a pool of request threads in
// groups of up to `threadsPerSet` (default kThreadsPerSet), each group waiting on an epoll set of its own (one set for
// all threads makes them queue on the set's lock). A connection holds a thread only while one of its requests is being answered; idle
// keep-alive connections and clients still sending cost a socket and a few bytes, nothing
// more. Each connection is armed one-shot, so one thread at a time owns it. Besides its
// threads each set has `standbyPerSet` standby threads, which serve only while a thread of
// the set waits in a RequestWait (StandbyThreads): `threads` is what computes at once, the
// standbys what may wait at once on top.
//
// Deadlines (a reaper thread enforces them by shutting the socket down; its owner then
// closes it):
//   request  headers and body must arrive within it, counted from the request's first byte
//            (bytes arriving slowly do not renew it);
//   idle     a keep-alive connection with no request under way is closed after it;
//   write    an answer the client does not take within it closes the connection.
// Once a tick, the number of connections cut at the request and write deadlines goes to
// standard error. Past `maxConnections` open connections a new one is answered 503 and closed at once.
//
// Accepting: the listener is in every set, edge-triggered and EPOLLEXCLUSIVE, so each new
// connection wakes one idle thread of some set (a set whose threads are all busy is passed
// over), and that thread accepts until the queue is empty into its own set. Connections that
// arrive meanwhile wake other threads, so under a flood of short connections several threads
// accept at once. Out of descriptors, accepting pauses (threads woken by the listener return
// at once) until the reaper's next tick re-adds the listener to the first set, which wakes
// a thread there to try again.
//
// The connection table is kConnectionShards shards by descriptor, each a map under a lock of
// its own; accept and close take only their descriptor's shard, the open count is an atomic.
// Why a descriptor is never reused while someone holds its connection:
//   - a connection is armed one-shot, so at most one request thread (its owner) holds an
//     event of it, and only the owner closes it;
//   - close() closes the descriptor and erases the connection under its shard's lock, and an
//     accept that gets the same number back inserts it under that same lock, after the close;
//   - the reaper shuts sockets down only under their shard's lock, from the table: what it
//     finds there is the connection that owns the descriptor now. It never closes one.

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "HttpMessage.h"
#include "HttpRequestParser.h"
#include "StandbyThreads.h"

namespace vonaro::server {

class HttpServer {
public:
    static constexpr size_t kThreadsPerSet = 8;

    struct Settings {
        size_t threads = 16;                    // that compute at once, over all sets
        size_t threadsPerSet = kThreadsPerSet;  // of those, at most this many a set
        size_t standbyPerSet = 0;               // standbys of each set (StandbyThreads)
        size_t maxConnections = 4096;
        std::chrono::milliseconds requestTimeout{10000};
        std::chrono::milliseconds idleTimeout{5000};
        std::chrono::milliseconds writeTimeout{10000};
        HttpRequestParser::Limits limits;
    };
    // Answers one request; runs on a request thread. An exception becomes a 500.
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Told of every answer the transport gave itself (a malformed or oversized request, a
    // handler's exception), with what could be parsed of the request.
    using Refusals = std::function<void(const HttpRequest&, const HttpResponse&)>;

    HttpServer(const Settings& settings, Handler handler, Refusals refusals);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; the port taken (the free one chosen for port 0), or -1 on failure.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when the server could not start serving. After a stop()
    // that came first it returns true at once.
    bool run();
    // Makes run() return; safe from any thread, also before run().
    void stop();
    // Client connections open now; safe from any thread. A connection is counted out before its
    // socket closes, so once a peer has seen its close it is no longer among them.
    size_t openConnections() const;

private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    // The loop of a thread of set `set`, and of a standby of it.
    void serveEvents(size_t set);
    void standBy(size_t set);
    // Waits for one event of the epoll set and handles it.
    void serveOne(int epollFd);
    void reapPastDeadlines();
    // Cuts the connections of one shard past their deadline; adds them to the counts.
    void reapShard(size_t shard, int64_t now, size_t& requestsCut, size_t& answersCut);
    // Accepts until the listen queue is empty (or accepting pauses) into set `epollFd`.
    void acceptConnections(int epollFd);
    // Admits one accepted socket into set `epollFd`, or answers it 503 past the limit.
    void admit(int fd, const sockaddr_storage& from, int epollFd);
    // Adds the listener to set `epollFd` (edge-triggered, one waker for all sets).
    bool watchListener(int epollFd);
    void onReady(Connection& connection);
    void answerBuffered(Connection& connection);
    // Writes the answer after any held ones; true when they went out whole, false when the
    // rest waits for the socket (or the connection failed and was closed).
    bool send(Connection& connection, const HttpResponse& response, const HttpRequest& request, bool keepAlive);
    // Adds the answer to those waiting to be written, without writing.
    void hold(Connection& connection, const HttpResponse& response, const HttpRequest& request, bool keepAlive);
    // Writes the held answers, if any; true when none is left (the connection then waits for
    // the next request), false as send() is.
    bool sendHeld(Connection& connection);
    // Writes what is held, from its start; as send().
    bool startSending(Connection& connection);
    bool flush(Connection& connection);
    // After an answer went out whole: closes the connection or arms it for the next request
    // and returns false, or returns true when a pipelined request is already buffered.
    bool readyForNext(Connection& connection);
    void arm(Connection& connection, uint32_t events);
    void close(Connection& connection);
    void closeAll();
    HttpResponse answer(const HttpRequest& request);
    enum class Deadline { Idle, Request, Write };
    void setDeadline(Connection& connection, Deadline kind);

    Settings settings_;
    Handler handler_;
    Refusals refusals_;
    int listenFd_ = -1;
    std::vector<int> epollFds_;
    std::vector<std::unique_ptr<StandbyThreads>> standbys_;  // one a set, made at construction
    const int wakeFd_;  // an eventfd made readable once, at stop, to wake every thread
    char listenTag_ = 0;
    char wakeTag_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> acceptPaused_{false};  // out of file descriptors; the reaper resumes it

    // One shard of the connection table; its lock is held while one of its sockets is
    // closed or shut down.
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<int, std::unique_ptr<Connection>> connections;
    };
    static constexpr size_t kConnectionShards = 64;
    Shard& shardOf(int fd) { return shards_[static_cast<size_t>(fd) % kConnectionShards]; }
    std::array<Shard, kConnectionShards> shards_;
    std::atomic<size_t> open_{0};  // connections admitted and not yet closed

    std::mutex reaperMutex_;
    std::condition_variable reaperWake_;
};

}  // namespace vonaro::server

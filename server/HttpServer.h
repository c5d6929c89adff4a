#pragma once
// The server's HTTP/1.1 transport: one listening socket and a pool of request threads in
// groups of up to `threadsPerSet` (default kThreadsPerSet), each group waiting on an epoll set of its own (one set for
// all threads makes them queue on the set's lock). Accepted connections go to the sets in
// turn. A connection holds a thread only while one of its requests is being answered; idle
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
    // Client connections open now; safe from any thread (takes the connections' lock).
    size_t openConnections();

private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    // The loop of a thread of set `set`, and of a standby of it.
    void serveEvents(size_t set);
    void standBy(size_t set);
    // Waits for one event of the epoll set and handles it.
    void serveOne(int epollFd);
    void reapPastDeadlines();
    void acceptConnections();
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
    int epollFd_ = -1;                 // the listener's set, the first of epollFds_
    std::vector<int> epollFds_;
    std::vector<std::unique_ptr<StandbyThreads>> standbys_;  // one a set, made at construction
    size_t nextSet_ = 0;               // the set the next connection goes to
    const int wakeFd_;  // an eventfd made readable once, at stop, to wake every thread
    char listenTag_ = 0;
    char wakeTag_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> acceptPaused_{false};  // out of file descriptors; the reaper resumes it

    std::mutex connectionsMutex_;  // guards connections_; held while a socket is closed
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;

    std::mutex reaperMutex_;
    std::condition_variable reaperWake_;
};

}  // namespace vonaro::server

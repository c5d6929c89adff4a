#pragma once
// Asynchronous HTTP on libcurl (loaded when the first request is sent: CurlFunctions.h; without
// it every request fails, saying why). send() queues a request; one worker thread performs the
// requests one at a time in the order sent; finished responses wait until
// dispatchResponses() runs them through their callbacks on the render thread. The shared
// client delivers from its frame pump (FramePumps: each Director mainLoop, before the
// scheduler); nothing is ever delivered from anywhere else.
//
// Threads: send, dispatchResponses and shutdown are for the render thread. The worker sees
// only copies of URL, method, body and time-outs and never touches a reference count: the
// queued requests, their targets and the responses are created and released on the render
// thread. Time-outs come from Settings when the request is sent: connect time-out, a read
// time-out that fails a transfer after that long without a received byte, and a deadline
// for the whole request counted from send(), so a server that trickles bytes (or redirects, or never answers)
// fails the request after at most that long. An answer body over the request's bound
// (HttpRequest::setMaxAnswerBytes, at most kMaxAnswerBytes) fails the transfer as soon as it
// passes the bound, so a faulty or hostile server cannot fill the memory.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"

namespace engine {

struct CurlFunctions;

class HttpClient {
public:
    // Far above any answer of the game server (tables, pictures, a replay).
    static constexpr std::size_t kMaxAnswerBytes = std::size_t{8} << 20;
    // Start of the error text of a request that passed its deadline; the seconds follow.
    static constexpr const char* kDeadlineMessage = "no whole answer within the deadline of";
    // "no whole answer within the deadline of N s".
    static std::string deadlineMessage(double seconds);

    // The shared client, delivering through its frame pump (added on the first call).
    static HttpClient& instance();

    HttpClient();
    ~HttpClient();  // shutdown()
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request; the worker starts on the first send (and again after a shutdown).
    void send(const RefPtr<HttpRequest>& request);
    // Runs the callbacks of every finished response, in the order the requests were sent.
    void dispatchResponses();
    // Finished responses not yet delivered.
    [[nodiscard]] std::size_t readyResponseCount() const;
    // True when no request is queued, in flight or waiting for delivery: every answer asked
    // for so far has reached its callback.
    [[nodiscard]] bool isIdle() const;
    // Blocks until every request sent so far has finished (each is bounded by its own
    // time-outs); its answer is then ready for the next delivery. Fixed-step hosts call it
    // between frames so that answers arrive after the same game time on every run.
    void waitUntilIdle();
    // Aborts the transfer in flight, joins the worker and drops every queued request and
    // undelivered response without calling back.
    void shutdown();

private:
    struct Transfer {
        HttpRequest::Type type = HttpRequest::Type::Get;
        std::string url;
        std::vector<char> body;
        long connectTimeoutMs = 0;
        long lowSpeedSeconds = 0;
        double readTimeoutSeconds = 0.0;
        // The deadline counts from send(), so time queued behind another request counts too.
        std::chrono::steady_clock::time_point sentAt{};
        double deadlineSeconds = 0.0;
        std::size_t maxBodyBytes = kMaxAnswerBytes;
    };
    struct Outcome {
        bool succeeded = false;
        long responseCode = 0;
        std::string errorText;
        std::vector<char> body;
    };
    struct Job {
        RefPtr<HttpRequest> request;
        Transfer transfer;
        Outcome outcome;
    };

    void startWorker();
    void workerLoop();
    Outcome perform(void* easy, const Transfer& transfer);
    void deliver(Job& job);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;  // a transfer finished
    std::deque<Job> pending_;  // front is the one in flight
    std::deque<Job> finished_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
    const CurlFunctions* curl_ = nullptr;  // libcurl, once the first worker started; null without it
    void* multi_ = nullptr;  // CURLM*, lives while the worker does
};

}  // namespace engine

#include "engine/platform/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/platform/CurlFunctions.h"
#include "engine/platform/FramePumps.h"
#include "engine/platform/Settings.h"
#include "engine/platform/StallWatch.h"

namespace engine {
namespace {

// Longest single wait of the worker; shutdown and curl's own timers wake it sooner.
constexpr int kPollMilliseconds = 1000;
constexpr long kMaxRedirects = 5;
constexpr long kErrorStatus = 400;
// Time-outs are capped at a day before they become whole milliseconds or seconds: a larger
// setting would overflow `long` and wrap into a short (or no) time-out.
constexpr double kLongestTimeoutSeconds = 24.0 * 60 * 60;

// Collects the answer body; refusing a piece (returning 0) makes curl end the transfer.
struct BodySink {
    std::vector<char>* body = nullptr;
    std::size_t limit = HttpClient::kMaxAnswerBytes;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* userData) {
    auto* sink = static_cast<BodySink*>(userData);
    const size_t bytes = size * count;
    if (bytes > sink->limit - sink->body->size()) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->insert(sink->body->end(), data, data + bytes);
    return bytes;
}

// The wait of one turn of the transfer loop: at most kPollMilliseconds, and never past the
// request's deadline.
int pollMilliseconds(StallWatch::Clock::duration untilDeadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(untilDeadline).count() + 1;
    return static_cast<int>(std::clamp<long long>(left, 1, kPollMilliseconds));
}

}  // namespace

std::string HttpClient::deadlineMessage(double seconds) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %g s", kDeadlineMessage, seconds);
    return text;
}

HttpClient& HttpClient::instance() {
    static HttpClient client;
    static const bool pumped = [] {
        FramePumps::instance().add([] { client.dispatchResponses(); });
        return true;
    }();
    static_cast<void>(pumped);
    return client;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { shutdown(); }

void HttpClient::send(const RefPtr<HttpRequest>& request) {
    if (!request) {
        log("HttpClient: send without a request ignored");
        return;
    }
    const Settings& settings = Settings::instance();
    Job job;
    job.request = request;
    job.transfer.type = request->getRequestType();
    job.transfer.url = request->getUrl();
    job.transfer.body = request->getRequestData();
    const double connect = std::min(settings.httpConnectTimeout(), kLongestTimeoutSeconds);
    const double read = std::min(settings.httpReadTimeout(), kLongestTimeoutSeconds);
    // At least 1 ms: curl reads 0 as "its own default" (minutes), not as "at once".
    job.transfer.connectTimeoutMs = std::max(1L, std::lround(connect * 1000.0));
    job.transfer.lowSpeedSeconds = std::max(1L, std::lround(std::ceil(read)));
    job.transfer.readTimeoutSeconds = read;
    job.transfer.sentAt = std::chrono::steady_clock::now();
    job.transfer.deadlineSeconds = std::min(settings.httpDeadline(), kLongestTimeoutSeconds);
    const std::size_t asked = request->getMaxAnswerBytes();
    job.transfer.maxBodyBytes = asked == 0 ? kMaxAnswerBytes : std::min(asked, kMaxAnswerBytes);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(job));
    }
    if (!worker_.joinable()) startWorker();
    wake_.notify_one();
}

void HttpClient::startWorker() {
    stopping_ = false;
    curl_ = startCurl();
    multi_ = curl_ ? curl_->multiInit() : nullptr;
    worker_ = std::thread([this] { workerLoop(); });
}

void HttpClient::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() || stopping_ || !worker_.joinable(); });
}

void HttpClient::workerLoop() {
    CURL* easy = multi_ ? curl_->easyInit() : nullptr;
    for (;;) {
        Transfer transfer;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (stopping_) break;
            transfer = pending_.front().transfer;
        }
        Outcome outcome = perform(easy, transfer);
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) break;
        finished_.push_back(std::move(pending_.front()));
        finished_.back().outcome = std::move(outcome);
        pending_.pop_front();
        idle_.notify_all();
    }
    if (easy) curl_->easyCleanup(easy);
}

HttpClient::Outcome HttpClient::perform(void* handle, const Transfer& transfer) {
    CURL* easy = static_cast<CURL*>(handle);
    if (!easy) {
        Outcome unavailable;
        unavailable.errorText = curl_ ? "no transfer handle" : "no libcurl: " + curlUnavailableReason();
        return unavailable;
    }
    const CurlFunctions& curl = *curl_;
    auto* multi = static_cast<CURLM*>(multi_);
    Outcome outcome;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl.slistAppend(nullptr, "Expect:");

    curl.easyReset(easy);
    curl.easySetopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, transfer.connectTimeoutMs);
    if (!Settings::instance().caFile().empty()) curl.easySetopt(easy, CURLOPT_CAINFO, Settings::instance().caFile().c_str());
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_TIME, transfer.lowSpeedSeconds);
    curl.easySetopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    BodySink sink{&outcome.body, transfer.maxBodyBytes};
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &sink);
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, headers);
    if (transfer.type == HttpRequest::Type::Post) {
        curl.easySetopt(easy, CURLOPT_POST, 1L);
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(transfer.body.size()));
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, transfer.body.data());
    } else {
        curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
    }

    CURLcode code = CURLE_OK;
    // Once bytes have come, the read time-out counts from the last one (curl's low-speed
    // check would end such a stall seconds late).
    StallWatch watch(transfer.readTimeoutSeconds);
    bool stalled = false;
    // The whole request, redirects included, ends at its deadline however its bytes come.
    const auto deadline = transfer.sentAt +
        std::chrono::duration_cast<StallWatch::Clock::duration>(std::chrono::duration<double>(transfer.deadlineSeconds));
    bool late = false;
    curl.multiAddHandle(multi, easy);
    for (bool done = false; !done;) {
        if (stopping_) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        curl.multiPerform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl.multiInfoRead(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        curl_off_t received = 0;
        curl.easyGetinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        if (!done && watch.stalled(static_cast<std::int64_t>(received), StallWatch::Clock::now())) {
            code = CURLE_OPERATION_TIMEDOUT;
            stalled = true;
            break;
        }
        const auto now = StallWatch::Clock::now();
        if (!done && now >= deadline) {
            code = CURLE_OPERATION_TIMEDOUT;
            late = true;
            break;
        }
        if (!done) curl.multiPoll(multi, nullptr, 0, pollMilliseconds(deadline - now), nullptr);
    }
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
    curl.multiRemoveHandle(multi, easy);
    curl.slistFreeAll(headers);

    if (late) {
        outcome.errorText = deadlineMessage(transfer.deadlineSeconds);
        outcome.body.clear();
    } else if (stalled) {
        outcome.errorText = watch.message();
    } else if (sink.tooLarge) {
        outcome.errorText = "answer larger than " + std::to_string(transfer.maxBodyBytes) + " bytes";
        outcome.body.clear();
    } else if (code != CURLE_OK) {
        outcome.errorText = errorBuffer[0] != '\0' ? errorBuffer : curl.easyStrerror(code);
    } else if (outcome.responseCode >= kErrorStatus) {
        outcome.errorText = "HTTP status " + std::to_string(outcome.responseCode);
    } else {
        outcome.succeeded = true;
    }
    return outcome;
}

void HttpClient::dispatchResponses() {
    std::deque<Job> ready;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready.swap(finished_);
    }
    for (Job& job : ready) deliver(job);
}

void HttpClient::deliver(Job& job) {
    HttpRequest& request = *job.request;
    Outcome& outcome = job.outcome;
    if (!outcome.succeeded) {
        log("HttpClient: request '%s' to %s failed: %s", request.getTag().c_str(),
            request.getUrl().c_str(), outcome.errorText.c_str());
    }
    // The target stays reachable through the request during the callback and alive until it
    // returns, even if the callback points the request elsewhere; then both are let go, unless
    // the callback set a new callback (a retry of the same request keeps its target).
    const RefPtr<Ref> target = request.target_;
    const HttpResponseCallback callback = std::move(request.callback_);
    request.callback_ = nullptr;
    const auto response =
        makeRef<HttpResponse>(job.request, outcome.succeeded, outcome.responseCode,
                              std::move(outcome.errorText), std::move(outcome.body));
    if (callback) callback(this, response.get());
    if (!request.callback_ && request.target_ == target) request.target_ = nullptr;
}

std::size_t HttpClient::readyResponseCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_.size();
}

bool HttpClient::isIdle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty() && finished_.empty();
}

void HttpClient::shutdown() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        if (multi_) curl_->multiWakeup(static_cast<CURLM*>(multi_));
        wake_.notify_all();
        worker_.join();
        if (multi_) curl_->multiCleanup(static_cast<CURLM*>(multi_));
        multi_ = nullptr;
    }
    // Requests, targets and responses are released here, on the calling thread.
    std::deque<Job> dropped;
    std::deque<Job> undelivered;
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(pending_);
    undelivered.swap(finished_);
}

}  // namespace engine

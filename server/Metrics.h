#pragma once
// The server's metrics in one registry: answers by api (or route) and status, answer time
// histograms by api, replay checks (queued, running, refused, time), open connections and
// storage failures. Every count is an atomic with relaxed order: any request thread adds to
// it without a lock or a wait, and a scrape reads each value once (a scrape may see one
// count a moment newer than another; each is exact on its own). render() writes the
// Prometheus text format (version 0.0.4).
//
// Names outside the fixed lists (an api the server does not know, a status not listed) are
// counted under "unknown" and "other", so outside input cannot grow the registry.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vonaro::server {

class Metrics {
public:
    // The API calls by their `api=` names, then the other routes.
    static constexpr std::array<const char*, 18> kApis = {
        "A", "HTTP_GET_SYS_DATA", "HTTP_GET_UID", "HTTP_GET_USER_INFO", "HTTP_GET_RANK", "HTTP_QUERY_USER_SONGS",
        "HTTP_GET_FRIEND_LIST", "HTTP_GET_RECOMMAND_LIST", "HTTP_GET_FRIEND_INFO", "HTTP_SAVE_GAME_GRADE",
        "HTTP_GET_BEST_REPLAY", "unknown", "resource", "avatar", "healthz", "page", "metrics", "other"};
    static constexpr std::array<int, 17> kStatuses = {200, 206, 304, 400, 401, 403, 404, 405, 409,
                                                      413, 416, 429, 431, 500, 501, 503, 505};
    // Upper bounds of the time histograms' buckets, in microseconds (+Inf follows).
    static constexpr std::array<int64_t, 13> kBucketMicros = {250,   500,    1000,   2500,   5000,   10000, 25000,
                                                              50000, 100000, 250000, 500000, 1000000, 5000000};

    // An api name as the request log has it (empty: no api field) or a route name of kApis.
    static size_t apiIndex(std::string_view api);

    // One answer: its api (apiIndex) and status, and the time it took.
    void countAnswer(size_t api, int status, int64_t micros);
    void countStorageFailure() { storageFailures_.fetch_add(1, std::memory_order_relaxed); }

    // Replay checks, as the checker pool reports them: a check arrives and waits for a
    // checker (queued), then starts (running) and ends with its time, or is refused without
    // a checker (the waiting room full).
    void replayQueued() { replayQueued_.fetch_add(1, std::memory_order_relaxed); }
    void replayStarted();
    void replayFinished(int64_t micros);
    void replayRefused();

    // The source of the open-connection gauge, read at each scrape (set before serving).
    void setOpenConnections(std::function<size_t()> source) { openConnections_ = std::move(source); }

    [[nodiscard]] std::string render() const;

private:
    struct Histogram {
        std::array<std::atomic<uint64_t>, kBucketMicros.size() + 1> buckets{};  // not cumulative
        std::atomic<uint64_t> count{0};
        std::atomic<uint64_t> sumMicros{0};
        void add(int64_t micros);
        void render(std::string& out, const std::string& name, const std::string& labels) const;
    };

    std::array<std::array<std::atomic<uint64_t>, kStatuses.size() + 1>, kApis.size()> answers_{};
    std::array<Histogram, kApis.size()> answerTimes_;
    std::atomic<uint64_t> storageFailures_{0};
    std::atomic<int64_t> replayQueued_{0};  // waiting now
    std::atomic<int64_t> replayRunning_{0};
    std::atomic<uint64_t> replayRefused_{0};
    Histogram replayTimes_;
    std::function<size_t()> openConnections_;
};

}  // namespace vonaro::server

/*
 * Collects what the serving and checking threads report in fixed arrays of atomics and prints it
 * all as Prometheus text. Counting touches a few cells chosen by index, while rendering walks the
 * same cells and leaves out answer series that are still zero. A replay check moves between gauges
 * by paired add and subtract, so it has to be reported as queued before it is started or refused,
 * and started before it is finished; otherwise a gauge drops below zero.
 */
#include "Metrics.h"

#include <cstdio>

namespace vonaro::server {
namespace {

// Relaxed order is enough because no thread uses one of these values to decide whether other data
// is ready to read; each add only has to be indivisible.
constexpr auto kRelaxed = std::memory_order_relaxed;

// Turns microseconds into seconds with up to six significant digits and no trailing zeros: 250
// becomes 0.00025 and 5000000 becomes 5.
std::string seconds(int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(micros) / 1e6);
    return text;
}

// Goes out once before the samples of its metric, and its name must be the one they carry, without
// the histogram suffixes.
void header(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void sample(std::string& out, const std::string& name, const std::string& labels, const std::string& value) {
    out += name;
    if (!labels.empty()) out += "{" + labels + "}";
    out += " " + value + "\n";
}

}  // namespace

size_t Metrics::apiIndex(std::string_view api) {
    for (size_t i = 0; i < kApis.size(); ++i) {
        if (api == kApis[i]) return i;
    }
    // The recursion ends only because "unknown" is itself an entry of kApis; without that entry
    // this call would repeat itself endlessly.
    return apiIndex("unknown");
}

void Metrics::countAnswer(size_t api, int status, int64_t micros) {
    if (api >= kApis.size()) api = apiIndex("other");
    // Starts at the extra last column, which collects statuses that are not listed. With 17
    // statuses, 404 lands in column 6 and 418 stays in column 17.
    size_t column = kStatuses.size();
    for (size_t i = 0; i < kStatuses.size(); ++i) {
        if (kStatuses[i] == status) column = i;
    }
    answers_[api][column].fetch_add(1, kRelaxed);
    answerTimes_[api].add(micros);
}

// The two steps are separate, so a scrape between them can find the check in neither gauge.
void Metrics::replayStarted() {
    replayQueued_.fetch_sub(1, kRelaxed);
    replayRunning_.fetch_add(1, kRelaxed);
}

void Metrics::replayRefused() {
    replayQueued_.fetch_sub(1, kRelaxed);
    replayRefused_.fetch_add(1, kRelaxed);
}

void Metrics::replayFinished(int64_t micros) {
    replayRunning_.fetch_sub(1, kRelaxed);
    replayTimes_.add(micros);
}

// Bounds are inclusive and must ascend for this search to work: 250 goes to bucket 0, 251 to
// bucket 1, and 5000001 passes every bound into the last bucket.
void Metrics::Histogram::add(int64_t micros) {
    size_t bucket = 0;
    while (bucket < kBucketMicros.size() && micros > kBucketMicros[bucket]) ++bucket;
    buckets[bucket].fetch_add(1, kRelaxed);
    count.fetch_add(1, kRelaxed);
    // A negative time adds nothing here, since the cast to unsigned would turn it into a huge sum.
    sumMicros.fetch_add(static_cast<uint64_t>(micros < 0 ? 0 : micros), kRelaxed);
}

void Metrics::Histogram::render(std::string& out, const std::string& name, const std::string& labels) const {
    // Read the buckets once; the count is their sum, so the +Inf bucket and _count agree.
    uint64_t cumulative = 0;
    const std::string prefix = labels.empty() ? "" : labels + ",";
    for (size_t i = 0; i < buckets.size(); ++i) {
        // Stored buckets are separate but the format wants running totals: stored 2, 1, 0 print as
        // 2, 3, 3.
        cumulative += buckets[i].load(kRelaxed);
        const std::string bound = i < kBucketMicros.size() ? seconds(kBucketMicros[i]) : "+Inf";
        sample(out, name + "_bucket", prefix + "le=\"" + bound + "\"", std::to_string(cumulative));
    }
    sample(out, name + "_sum", labels, seconds(static_cast<int64_t>(sumMicros.load(kRelaxed))));
    sample(out, name + "_count", labels, std::to_string(cumulative));
}

std::string Metrics::render() const {
    std::string out;
    header(out, "vonaro_answers_total", "counter", "Answers given, by api (or route) and HTTP status.");
    for (size_t api = 0; api < kApis.size(); ++api) {
        for (size_t column = 0; column <= kStatuses.size(); ++column) {
            const uint64_t count = answers_[api][column].load(kRelaxed);
            if (count == 0) continue;
            const std::string status = column < kStatuses.size() ? std::to_string(kStatuses[column]) : "other";
            sample(out, "vonaro_answers_total", std::string("api=\"") + kApis[api] + "\",status=\"" + status + "\"",
                   std::to_string(count));
        }
    }
    header(out, "vonaro_answer_seconds", "histogram", "Time from a whole request to its answer, by api (or route).");
    for (size_t api = 0; api < kApis.size(); ++api) {
        // The stored count serves only as this test for an unused histogram; the printed count
        // comes from the buckets.
        if (answerTimes_[api].count.load(kRelaxed) == 0) continue;
        answerTimes_[api].render(out, "vonaro_answer_seconds", std::string("api=\"") + kApis[api] + "\"");
    }
    header(out, "vonaro_open_connections", "gauge", "Client connections open now.");
    // Without a source the gauge reads 0, as calling an empty std::function would throw.
    sample(out, "vonaro_open_connections", "", std::to_string(openConnections_ ? openConnections_() : 0));
    header(out, "vonaro_storage_failures_total", "counter", "Requests answered 500 because the database failed.");
    sample(out, "vonaro_storage_failures_total", "", std::to_string(storageFailures_.load(kRelaxed)));
    header(out, "vonaro_replay_checks_queued", "gauge", "Replay checks waiting for the check thread.");
    sample(out, "vonaro_replay_checks_queued", "", std::to_string(replayQueued_.load(kRelaxed)));
    header(out, "vonaro_replay_checks_running", "gauge", "Replay checks being played now.");
    sample(out, "vonaro_replay_checks_running", "", std::to_string(replayRunning_.load(kRelaxed)));
    header(out, "vonaro_replay_checks_refused_total", "counter", "Replay checks refused because the queue was full.");
    sample(out, "vonaro_replay_checks_refused_total", "", std::to_string(replayRefused_.load(kRelaxed)));
    header(out, "vonaro_replay_check_seconds", "histogram", "Time a replay check took to play.");
    replayTimes_.render(out, "vonaro_replay_check_seconds", "");
    return out;
}

}  // namespace vonaro::server

#pragma once
// Answers of the API's reads, kept for identical requests while the data they were built
// from has not changed. An entry is the answer to one form body (with the server address
// its avatar links begin with), tagged with the storage's write generation read before the
// answer was built (Storage::writeGeneration) and, for an answer that depends on it, the
// day; it is served only while both are still current. Every write bumps the generation
// after its commit, so once a write is answered no entry built before it is served again.
// Only for storage whose every write goes through this process: a database that other
// servers write to has no generation, and nothing is kept.
//
// Bounded: at most `maxBytes` in all (keys, answers and a fixed overhead an entry), spread
// over kShards shards; a shard that would grow past its part is emptied first (the entries
// of an old generation are dead weight, so no finer eviction is worth its bookkeeping). An
// answer larger than kMaxEntryBytes is not kept. maxBytes 0 keeps nothing.
//
// Threads: find and keep from any thread; each shard is behind a mutex of its own, held
// only to look up, copy or replace one entry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vonaro::server {

class AnswerCache {
public:
    static constexpr size_t kDefaultMaxBytes = 16 * 1024 * 1024;
    static constexpr size_t kMaxEntryBytes = 64 * 1024;
    // Requests with a longer form body are never looked up or kept (a grade with its
    // replay); the longest read, a friend list of ApiHandler::kMaxFriendIds ids, fits.
    static constexpr size_t kMaxKeyBytes = 32 * 1024;
    static constexpr size_t kShards = 16;

    struct Answer {
        std::string api;   // the call's name, for the request log and the metrics
        std::string body;
    };

    explicit AnswerCache(size_t maxBytes = kDefaultMaxBytes);

    // The key of a request: its form body and the server address its answer may name.
    static std::string key(std::string_view formBody, std::string_view serverBase);

    using DayClock = std::function<int64_t()>;

    // The answer kept for `key`, when it was built at `generation` and, for an answer kept
    // with a day, that day is `today()` (asked only then).
    std::optional<Answer> find(const std::string& key, uint64_t generation, const DayClock& today) const;
    // Keeps `answer` for `key`, built from data read after `generation` was, on `day` when
    // it depends on the day. An entry of a later generation is not replaced by an older one.
    void keep(const std::string& key, uint64_t generation, std::optional<int64_t> day, Answer answer);

private:
    struct Entry {
        uint64_t generation = 0;
        std::optional<int64_t> day;
        Answer answer;
    };
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, Entry> entries;
        size_t bytes = 0;
    };

    Shard& shardOf(const std::string& key) const;
    static size_t sizeOf(const std::string& key, const Answer& answer);

    const size_t shardBytes_;
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace vonaro::server

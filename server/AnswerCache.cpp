#include "AnswerCache.h"

#include <functional>

namespace vonaro::server {
namespace {

// What an entry costs beyond its text: the map's node, the strings' own fields.
constexpr size_t kEntryOverhead = 160;

}  // namespace

AnswerCache::AnswerCache(size_t maxBytes) : shardBytes_(maxBytes / kShards) {}

std::string AnswerCache::key(std::string_view formBody, std::string_view serverBase) {
    std::string key;
    key.reserve(formBody.size() + 1 + serverBase.size());
    // A form body holds no raw line break (it would be sent %0A), so the two cannot run together.
    key.append(formBody).append(1, '\n').append(serverBase);
    return key;
}

AnswerCache::Shard& AnswerCache::shardOf(const std::string& key) const {
    return shards_[std::hash<std::string>{}(key) % kShards];
}

size_t AnswerCache::sizeOf(const std::string& key, const Answer& answer) {
    return key.size() + answer.api.size() + answer.body.size() + kEntryOverhead;
}

std::optional<AnswerCache::Answer> AnswerCache::find(const std::string& key, uint64_t generation,
                                                     const DayClock& today) const {
    Shard& shard = shardOf(key);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    const auto found = shard.entries.find(key);
    if (found == shard.entries.end()) return std::nullopt;
    const Entry& entry = found->second;
    if (entry.generation != generation || (entry.day && *entry.day != today())) return std::nullopt;
    return entry.answer;
}

void AnswerCache::keep(const std::string& key, uint64_t generation, std::optional<int64_t> day, Answer answer) {
    const size_t size = sizeOf(key, answer);
    if (answer.body.size() > kMaxEntryBytes || size > shardBytes_) return;
    Shard& shard = shardOf(key);
    const std::lock_guard<std::mutex> lock(shard.mutex);
    const auto found = shard.entries.find(key);
    if (found != shard.entries.end()) {
        if (found->second.generation > generation) return;
        shard.bytes -= sizeOf(key, found->second.answer);
        shard.entries.erase(found);
    }
    if (shard.bytes + size > shardBytes_) {
        shard.entries.clear();
        shard.bytes = 0;
    }
    shard.entries.emplace(key, Entry{generation, day, std::move(answer)});
    shard.bytes += size;
}

}  // namespace vonaro::server

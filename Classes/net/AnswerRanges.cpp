#include "net/AnswerRanges.h"

#include <charconv>
#include <limits>

#include "net/HttpApi.h"
#include "net/SongRow.h"
#include "net/UserInfo.h"

namespace {

constexpr std::int64_t kSavedMost = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kSumMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMedalMost = 3;
constexpr std::int64_t kNotPlayed = -1;

// Columns of the rank rows, friend rows and friend song rows (see docs/net.md).
constexpr std::size_t kRankScore = 2;
constexpr std::size_t kRankPosition = 3;
constexpr std::size_t kFriendFirstNumber = 4;
constexpr std::size_t kFriendSecondNumber = 5;
constexpr std::size_t kFriendSongScore = 1;
constexpr std::size_t kFriendSongRank = 2;
constexpr std::size_t kReplayScore = 0;

}  // namespace

std::vector<AnswerRanges::Range> AnswerRanges::of(int api) {
    switch (static_cast<HttpApi>(api)) {
        case HttpApi::UserInfo: return {{UserInfo::kTotalScoreColumn, 0, kSumMost, false, "total score"}};
        case HttpApi::TodayRank:
        case HttpApi::TotalRank:
            return {{kRankScore, 0, kSumMost, false, "score"}, {kRankPosition, 1, kSumMost, false, "rank"}};
        case HttpApi::UserSongs:
            return {{SongRow::kFirstValue, 0, kSavedMost, true, "best score"},
                    {SongRow::kFirstValue + 1, 0, kSavedMost, true, "best combo"},
                    {SongRow::kFirstValue + 2, 0, kSavedMost, true, "fewest misses"},
                    {SongRow::kFirstMedal, 0, kMedalMost, false, "grade medal"},
                    {SongRow::kFirstMedal + 1, 0, kMedalMost, false, "combo medal"},
                    {SongRow::kFirstMedal + 2, 0, kMedalMost, false, "hit medal"}};
        case HttpApi::FriendList:
        case HttpApi::RecommandList:
            return {{kFriendFirstNumber, 0, kSumMost, false, "total score"},
                    {kFriendSecondNumber, 0, kSumMost, false, "today's score"}};
        case HttpApi::FriendInfo:
            return {{kFriendSongScore, 0, kSavedMost, true, "best score"},
                    {kFriendSongRank, 1, kSumMost, true, "rank"}};
        case HttpApi::BestReplay: return {{kReplayScore, 0, kSavedMost, false, "score"}};
        default: return {};
    }
}

std::optional<std::int64_t> AnswerRanges::integer(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<std::string> AnswerRanges::violation(int api, const std::vector<std::string>& row) {
    for (const Range& range : of(api)) {
        if (range.column >= row.size() || row[range.column].empty()) continue;
        const std::string& text = row[range.column];
        const auto value = integer(text);
        const bool inRange = value && ((*value >= range.lowest && *value <= range.highest) ||
                                       (range.notPlayedAllowed && *value == kNotPlayed));
        if (inRange) continue;
        return "column " + std::to_string(range.column) + " (" + range.name + ") holds '" + text.substr(0, 40) +
               "', not a number in " + std::to_string(range.lowest) + " .. " + std::to_string(range.highest) +
               (range.notPlayedAllowed ? " or -1" : "");
    }
    return std::nullopt;
}

#include "net/AnswerParser.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "ground/GlobalData.h"
#include "net/AnswerRanges.h"
#include "net/HttpApi.h"
#include "net/MyHttpUtils.h"
#include "net/UserInfo.h"

namespace {

constexpr const char* kRecordSeparator = "#";
constexpr const char* kFieldSeparator = "|";
constexpr const char* kOwnRow = "1";
constexpr const char* kOtherRow = "0";

// Columns the screens read from each table: message text at 1; the user row to the total
// score at 8; rank rows to the own-row flag at 4; song rows to the kind at 11; friend rows to
// the second number at 5; friend song rows to the rank at 2; a best replay row to the replay at 1;
// a game ticket row to its seed at 1.
constexpr size_t kMessageColumns = 2;
constexpr size_t kUserIdColumns = 1;
constexpr size_t kUserColumns = 9;
constexpr size_t kRankColumns = AnswerParser::kRankDataColumns + 1;
constexpr size_t kSongColumns = 12;
constexpr size_t kFriendColumns = 6;
constexpr size_t kFriendSongColumns = 3;
constexpr size_t kBestReplayColumns = 2;
constexpr size_t kGameTicketColumns = 2;

bool is(int api, HttpApi call) { return api == static_cast<int>(call); }

}  // namespace

std::string AnswerParser::answerText(const std::vector<char>& body) {
    if (body.size() <= kPrefixBytes) return {};
    return std::string(body.begin() + static_cast<std::ptrdiff_t>(kPrefixBytes), body.end());
}

StringTable AnswerParser::rows(const std::string& text, size_t columns) {
    StringTable table;
    for (const std::string& record : MyHttpUtils::split(text, kRecordSeparator)) {
        std::vector<std::string> row = MyHttpUtils::split(record, kFieldSeparator);
        if (row.size() < columns) row.resize(columns);
        table.push_back(std::move(row));
    }
    return table;
}

size_t AnswerParser::columnCount(int api) {
    switch (static_cast<HttpApi>(api)) {
        case HttpApi::SysData: return kMessageColumns;
        case HttpApi::UserId: return kUserIdColumns;
        case HttpApi::UserInfo: return kUserColumns;
        case HttpApi::TodayRank:
        case HttpApi::TotalRank: return kRankColumns;
        case HttpApi::UserSongs: return kSongColumns;
        case HttpApi::FriendList:
        case HttpApi::RecommandList: return kFriendColumns;
        case HttpApi::FriendInfo: return kFriendSongColumns;
        case HttpApi::BestReplay: return kBestReplayColumns;
        case HttpApi::GameTicket: return kGameTicketColumns;
        default: return 0;
    }
}

StringTable* AnswerParser::tableFor(int api) {
    switch (static_cast<HttpApi>(api)) {
        case HttpApi::SysData: return &GlobalData::zh_cn;
        case HttpApi::UserId:
        case HttpApi::UserInfo: return &UserInfo::userInfo;
        case HttpApi::TodayRank: return &MyHttpUtils::todayDatas;
        case HttpApi::TotalRank: return &MyHttpUtils::totalDatas;
        case HttpApi::UserSongs: return &MyHttpUtils::songDatas;
        case HttpApi::FriendList: return &MyHttpUtils::friendListDatas;
        case HttpApi::RecommandList: return &MyHttpUtils::friendRecommandDatas;
        case HttpApi::FriendInfo: return &MyHttpUtils::userSongDatas;
        case HttpApi::BestReplay: return &MyHttpUtils::bestReplayDatas;
        case HttpApi::GameTicket: return &MyHttpUtils::gameTicketDatas;
        default: return nullptr;
    }
}

bool AnswerParser::withinLimits(int api, const std::string& text, size_t bodyBytes) {
    if (bodyBytes > kMaxAnswerBytes) {
        engine::log("answer to api %d refused: %zu bytes, over the limit of %zu", api, bodyBytes, kMaxAnswerBytes);
        return false;
    }
    const size_t records = static_cast<size_t>(std::count(text.begin(), text.end(), '#')) + 1;
    if (records > kMaxAnswerRows) {
        engine::log("answer to api %d refused: %zu records, over the limit of %zu", api, records, kMaxAnswerRows);
        return false;
    }
    return true;
}

bool AnswerParser::parse(int api, const std::vector<char>& body) {
    std::string text = answerText(body);
    if (!withinLimits(api, text, body.size())) return false;
    if (is(api, HttpApi::Probe)) {
        learnProbeText(text);
        return true;
    }
    cutProbeText(text);

    StringTable* table = tableFor(api);
    if (!table) return true;
    StringTable incoming;
    if (is(api, HttpApi::UserId)) {
        // The game id, and behind it the player's key when this registration issued one.
        incoming.push_back(MyHttpUtils::split(text, kFieldSeparator));
    } else if (is(api, HttpApi::TodayRank) || is(api, HttpApi::TotalRank)) {
        incoming = rankRows(text);
    } else if (is(api, HttpApi::FriendList) && text.empty()) {
        // No friend plays: the list keeps what it has.
    } else {
        incoming = rows(text, columnCount(api));
    }
    if (!numbersInRange(api, incoming)) return false;
    for (auto& row : incoming) table->push_back(std::move(row));
    return true;
}

bool AnswerParser::numbersInRange(int api, const StringTable& incoming) {
    for (size_t i = 0; i < incoming.size(); ++i) {
        if (const auto violation = AnswerRanges::violation(api, incoming[i])) {
            engine::log("answer to api %d refused: record %zu: %s", api, i, violation->c_str());
            return false;
        }
    }
    return true;
}

void AnswerParser::learnProbeText(const std::string& text) {
    GlobalData::emptyStr = text.size() > kProbeHeaderBytes ? text.substr(kProbeHeaderBytes) : std::string();
}

void AnswerParser::cutProbeText(std::string& text) {
    const std::string& probe = GlobalData::emptyStr;
    if (probe.empty()) return;
    const size_t at = text.find(probe);
    if (at != std::string::npos) text.erase(at, probe.size());
}

StringTable AnswerParser::rankRows(const std::string& text) {
    StringTable table;
    const StringTable& user = UserInfo::userInfo;
    const bool haveUser = !user.empty() && !user.front().empty();
    for (auto& row : rows(text, kRankDataColumns)) {
        const bool own = haveUser && row.front() == user.front()[UserInfo::kGameIdColumn];
        row.emplace_back(own ? kOwnRow : kOtherRow);
        table.push_back(std::move(row));
    }
    return table;
}

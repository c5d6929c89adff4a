#include "friends/FriendInfo.h"

#include <algorithm>
#include <vector>

#include "net/MyHttpUtils.h"

StringTable FriendInfo::friendsInGame;
StringTable FriendInfo::friendsOutGame;

void FriendInfo::sortFriends(const std::string& hostText) {
    friendsInGame.clear();
    friendsOutGame.clear();
    for (const std::string& record : MyHttpUtils::split(hostText, "#")) {
        std::vector<std::string> fields = MyHttpUtils::split(record, "|");
        if (fields[kIdField].empty()) continue;
        if (fields.size() < kFieldCount) fields.resize(kFieldCount);
        (fields[kPlaysField] == kPlays ? friendsInGame : friendsOutGame).push_back(std::move(fields));
    }
}

std::string FriendInfo::joinIds(const StringTable& table, size_t first, size_t count) {
    std::string ids;
    if (first >= table.size()) return ids;
    const size_t end = first + std::min(count, table.size() - first);
    for (size_t i = first; i < end; ++i) {
        if (i > first) ids += "|";
        if (!table[i].empty()) ids += table[i][kIdField];
    }
    return ids;
}

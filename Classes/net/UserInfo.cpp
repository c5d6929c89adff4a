#include "net/UserInfo.h"

StringTable UserInfo::userInfo;

std::string UserInfo::gameId() {
    if (userInfo.empty() || userInfo[0].empty()) return {};
    return userInfo[0][kGameIdColumn];
}

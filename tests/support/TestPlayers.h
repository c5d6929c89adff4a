#pragma once
// The players a test registers through the game's own client, several in one process: each
// registration answer is handled as the main menu handles it (PlayerKeyStore::adopt keeps the
// issued key), and actAs(uid) makes that player's key the one the player's own calls carry
// next, as if that player's game were the one running.

#include <map>
#include <string>

#include "net/PlayerKeyStore.h"
#include "net/UserInfo.h"

class TestPlayers {
public:
    // The registration key to send for `hostId` (the one kept from an earlier registration).
    static std::string keyFor(long long hostId) { return PlayerKeyStore::stored(hostId); }
    // After the registration answer of `hostId` reached UserInfo::userInfo: its game id ("" when
    // there is none).
    std::string registered(long long hostId) {
        PlayerKeyStore::adopt(hostId, UserInfo::userInfo);
        if (UserInfo::userInfo.empty() || UserInfo::userInfo[0].empty()) return {};
        const std::string uid = UserInfo::userInfo[0][UserInfo::kGameIdColumn];
        hostOf_[uid] = hostId;
        return uid;
    }
    void actAs(const std::string& uid) {
        const auto found = hostOf_.find(uid);
        if (found != hostOf_.end()) PlayerKeyStore::useStored(found->second);
    }

private:
    std::map<std::string, long long> hostOf_;
};

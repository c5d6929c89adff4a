#include "net/PlayerKeyStore.h"

#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"

std::string PlayerKeyStore::current_;

std::string PlayerKeyStore::entryName(long long hostUid) {
    return "player_key " + engine::Settings::instance().serverBase() + " " + std::to_string(hostUid);
}

std::string PlayerKeyStore::stored(long long hostUid) {
    return engine::UserDefault::instance().getStringForKey(entryName(hostUid));
}

void PlayerKeyStore::adopt(long long hostUid, StringTable& idAnswer) {
    if (!idAnswer.empty() && idAnswer[0].size() > kIssuedKeyColumn && !idAnswer[0][kIssuedKeyColumn].empty()) {
        current_ = idAnswer[0][kIssuedKeyColumn];
        idAnswer[0].resize(kIssuedKeyColumn);
        engine::UserDefault& defaults = engine::UserDefault::instance();
        defaults.setStringForKey(entryName(hostUid), current_);
        defaults.flush();
        return;
    }
    useStored(hostUid);
}

void PlayerKeyStore::useStored(long long hostUid) { current_ = stored(hostUid); }

const std::string& PlayerKeyStore::current() { return current_; }

void PlayerKeyStore::reset() { current_.clear(); }

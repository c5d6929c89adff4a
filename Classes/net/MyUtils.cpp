#include "net/MyUtils.h"

#include "engine/base/Log.h"

namespace {

engine::HostBridge& host() { return engine::HostBridge::current(); }

std::string logged(std::string text) {
    engine::log(">>>%s", text.c_str());
    return text;
}

}  // namespace

MyUtils* MyUtils::shareMyUtils() {
    static MyUtils utils;
    return &utils;
}

bool MyUtils::isConnected() const { return host().isConnected(); }

int MyUtils::j_getSelfUid() const { return host().selfUid(); }

int MyUtils::j_getSelfQexCoin() const { return host().selfCoins(); }

std::string MyUtils::j_getSelfNickname() const { return logged(host().selfNickname()); }

std::string MyUtils::j_getHostAssertion() const {
    std::string assertion = host().hostAssertion();
    engine::log(">>>(host assertion, %zu bytes)", assertion.size());
    return assertion;
}

std::string MyUtils::j_getAvatarUrl(int uid) const { return logged(host().avatarUrl(uid)); }

std::string MyUtils::j_getStringRes() const { return logged(host().connectionFailedText()); }

std::string MyUtils::j_getFriendList() const { return logged(host().friendList()); }

int MyUtils::j_sendRequest(const std::string& id) const { return host().sendFriendRequest(id); }

int MyUtils::j_sendInvite(const std::string& id) const { return host().sendInvitation(id); }

void MyUtils::j_onGameFinish(const GameResults& results) const { host().gameFinished(results); }

void MyUtils::j_onPauseBack() const { host().pausedGameLeft(); }

#include "engine/platform/HostBridge.h"

namespace engine {
namespace {

// The answers of a host that offers nothing: no connection, no account, no friends.
class AbsentHost final : public HostBridge {
public:
    bool isConnected() override { return false; }
    int selfUid() override { return 0; }
    int selfCoins() override { return 0; }
    std::string selfNickname() override { return {}; }
    std::string hostAssertion() override { return {}; }
    std::string avatarUrl(int) override { return {}; }
    std::string connectionFailedText() override { return {}; }
    std::string friendList() override { return {}; }
    int sendFriendRequest(const std::string&) override { return 0; }
    int sendInvitation(const std::string&) override { return 0; }
    void gameFinished(const GameResults&) override {}
    void pausedGameLeft() override {}
};

std::unique_ptr<HostBridge>& installed() {
    static std::unique_ptr<HostBridge> bridge;
    return bridge;
}

}  // namespace

HostBridge& HostBridge::current() {
    static AbsentHost absent;
    HostBridge* bridge = installed().get();
    return bridge ? *bridge : absent;
}

void HostBridge::install(std::unique_ptr<HostBridge> bridge) { installed() = std::move(bridge); }

}  // namespace engine

#pragma once
// The host bridge of the desktop and headless hosts: answers from a HostProfile. The host
// reports a connection once the director's play time reaches the profile's connect_after;
// friend requests and invitations answer the profile's statuses; a finished or left game is
// logged and then handed to the take-over callback the host gave (the desktop host returns
// to the main menu there). Render thread only.

#include <functional>
#include <string>

#include "engine/platform/HostBridge.h"
#include "engine/platform/HostProfile.h"

namespace engine {

class ProfileHostBridge final : public HostBridge {
public:
    using TakeOver = std::function<void()>;

    explicit ProfileHostBridge(HostProfile profile, TakeOver takeOver = {});

    // Installs the bridge of the profile that Settings names (--profile), or of the data
    // folder's default profile, which is created on first run. False with `error` set when the
    // named profile is missing or malformed, or the default one is malformed.
    static bool installFromSettings(std::string& error, TakeOver takeOver = {});

    [[nodiscard]] const HostProfile& profile() const { return profile_; }

    bool isConnected() override;
    int selfUid() override { return profile_.uid; }
    int selfCoins() override { return profile_.coins; }
    std::string selfNickname() override { return profile_.nickname; }
    std::string hostAssertion() override { return profile_.assertion; }
    std::string avatarUrl(int uid) override { return profile_.avatarOf(uid); }
    std::string connectionFailedText() override { return profile_.connectionFailedText; }
    std::string friendList() override { return profile_.friendText(); }
    int sendFriendRequest(const std::string& id) override;
    int sendInvitation(const std::string& id) override;
    void gameFinished(const GameResults& results) override;
    void pausedGameLeft() override;

private:
    void handOver();

    HostProfile profile_;
    TakeOver takeOver_;
};

}  // namespace engine

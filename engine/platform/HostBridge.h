#pragma once
// What the host application around the game knows and does for it: the player's platform
// account (id, nickname, coins, avatar), the friend list, friend requests and invitations,
// and taking over after a finished or left game. One bridge is installed for the process:
// the JNI one on a JVM host, the profile one on the desktop and headless hosts; until one is
// installed every question gets the neutral answer (false, 0, empty text) and every action
// does nothing. Render thread only.

#include <array>
#include <memory>
#include <string>

namespace engine {

class HostBridge {
public:
    // Score, best combo, misses, grade medal, combo medal, hit medal.
    static constexpr std::size_t kGameResultCount = 6;
    using GameResults = std::array<int, kGameResultCount>;

    virtual ~HostBridge() = default;

    // True once the host has a logged-in connection to its platform.
    virtual bool isConnected() = 0;
    virtual int selfUid() = 0;
    virtual int selfCoins() = 0;
    // Texts are UTF-8.
    virtual std::string selfNickname() = 0;
    // The platform's signed word that this device holds the player's account now (a host
    // assertion, "v1.ID.TIME.SIGNATURE", docs/server.md), which lets a new device claim the
    // account's game id; empty when the host gives none. A credential: never logged.
    virtual std::string hostAssertion() = 0;
    // The avatar address of the account `uid` (the player's own or a friend's).
    virtual std::string avatarUrl(int uid) = 0;
    // The text of the dialog shown when the host reports no connection.
    virtual std::string connectionFailedText() = 0;
    // Friend records "id|nickname|avatar|plays" joined by "#"; empty without friends.
    virtual std::string friendList() = 0;
    // Statuses of a friend request to / an invitation of the account `id`.
    virtual int sendFriendRequest(const std::string& id) = 0;
    virtual int sendInvitation(const std::string& id) = 0;
    // The host takes over after a finished game / after the player left a paused one.
    virtual void gameFinished(const GameResults& results) = 0;
    virtual void pausedGameLeft() = 0;

    // The installed bridge, or the neutral one.
    static HostBridge& current();
    // Makes `bridge` the process's bridge (owned from now on); null restores the neutral one.
    static void install(std::unique_ptr<HostBridge> bridge);
};

}  // namespace engine

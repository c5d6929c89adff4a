#pragma once
// The game's calls to the host application: the player's platform account, the friend list,
// friend requests and invitations, and handing over after a finished or left game. Each
// wrapper asks the process's engine::HostBridge (the JNI host on a JVM, the profile on the
// desktop and headless hosts); a host that lacks a method gives the neutral result (false, 0,
// an empty text) and the game carries on. Text results are UTF-8 and are logged as ">>>" and
// the text. A stateless singleton, created on first use and never freed. Render thread only.

#include <array>
#include <string>

#include "engine/platform/HostBridge.h"

class MyUtils {
public:
    using GameResults = engine::HostBridge::GameResults;

    static MyUtils* shareMyUtils();

    // True when the host has a logged-in connection.
    bool isConnected() const;
    int j_getSelfUid() const;
    int j_getSelfQexCoin() const;
    std::string j_getSelfNickname() const;
    // The host assertion (HostBridge::hostAssertion); logged by its size only.
    std::string j_getHostAssertion() const;
    // The avatar address of the account `uid`.
    std::string j_getAvatarUrl(int uid) const;
    // The text of the main menu's connection failure dialog.
    std::string j_getStringRes() const;
    // The host friend text: records "id|nickname|avatar|1 when playing" joined by "#".
    std::string j_getFriendList() const;
    // Statuses of a friend request to / an invitation of the host account `id`.
    int j_sendRequest(const std::string& id) const;
    int j_sendInvite(const std::string& id) const;
    // Score, best combo, misses, grade medal, combo medal, hit medal; the host takes over.
    void j_onGameFinish(const GameResults& results) const;
    // The player left a paused game; the host takes over.
    void j_onPauseBack() const;

    MyUtils(const MyUtils&) = delete;
    MyUtils& operator=(const MyUtils&) = delete;

private:
    MyUtils() = default;
};

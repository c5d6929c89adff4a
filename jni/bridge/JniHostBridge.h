#pragma once
// The host bridge of a JVM host: every answer is a call of a static method of the host
// activity class, found through JniHelper on the calling thread. A missing method (or class,
// or a thread without a JNI environment) gives the neutral result; so does a method that
// throws, whose exception is logged and cleared, so that no exception is left pending in
// the render thread. Every local reference a call makes (class, strings, the result array)
// is released before it returns.

#include <string>

#include "engine/platform/HostBridge.h"

namespace engine {

class JniHostBridge final : public HostBridge {
public:
    static constexpr const char* kHostClass = "com/qex/TestlirvaActivity";

    bool isConnected() override;
    int selfUid() override;
    int selfCoins() override;
    std::string selfNickname() override;
    std::string hostAssertion() override;
    std::string avatarUrl(int uid) override;
    std::string connectionFailedText() override;
    std::string friendList() override;
    int sendFriendRequest(const std::string& id) override;
    int sendInvitation(const std::string& id) override;
    void gameFinished(const GameResults& results) override;
    void pausedGameLeft() override;
};

}  // namespace engine

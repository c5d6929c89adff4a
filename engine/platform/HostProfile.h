#pragma once
// The platform account that the desktop and headless hosts play: the player's id, nickname,
// coins and avatar address, the friends, when the host reports a connection, and what friend
// requests and invitations answer. Kept in a small text file that people edit by hand
// ("key = value" lines, "#" comments; docs/host-interface.md gives the format). Parsing is
// defensive: a file past kMaxFileBytes, an unknown or repeated key, a malformed number or a
// text that would break the friend text grammar is refused with the line it is on. The
// assertion is kept as written: the game server checks it.

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HostFriend {
    std::string id;
    std::string nickname;
    std::string avatar;
    bool playsGame = false;
};

struct HostProfile {
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    // The profile file of the data folder, used when no --profile names one.
    static constexpr const char* kDefaultFileName = "host-profile.txt";
    static constexpr const char* kDefaultNickname = "Player";
    // Account ids of new profiles are drawn from this range.
    static constexpr int kFirstRandomUid = 100000;
    static constexpr int kLastRandomUid = 99999999;

    int uid = 0;
    std::string nickname;
    int coins = 0;
    std::string avatar;
    // The host assertion the platform would give (tools/hostsign signs one); empty: none.
    std::string assertion;
    // Seconds of play until the host reports a connection; none: it never does.
    std::optional<double> connectAfterSeconds = 0.0;
    int friendRequestStatus = 1;
    int invitationStatus = 1;
    std::string connectionFailedText = "Not connected to the platform. Please try again later.";
    std::vector<HostFriend> friends;

    // The profile a file's text describes; nullopt with `error` ("line N: ...") when malformed.
    static std::optional<HostProfile> parse(const std::string& text, std::string& error);
    // Reads and parses the file; nullopt with `error` naming the file when it cannot.
    static std::optional<HostProfile> load(const std::string& path, std::string& error);
    // A new profile: a random account id, the default nickname, no friends.
    static HostProfile makeDefault();

    // The file text of this profile, with comments that explain every key.
    [[nodiscard]] std::string toText() const;
    // The host friend text: "id|nickname|avatar|1 or 0" records joined by "#".
    [[nodiscard]] std::string friendText() const;
    // The avatar address of the player (own uid) or of a friend with that id; empty otherwise.
    [[nodiscard]] std::string avatarOf(int accountId) const;
};

}  // namespace engine

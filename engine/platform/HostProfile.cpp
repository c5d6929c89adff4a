#include "engine/platform/HostProfile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <random>

#include "engine/base/Utf8.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kNever = "never";
constexpr char kFriendFieldSeparator = '|';
constexpr std::size_t kFriendFieldCount = 4;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool parseInt(const std::string& text, int& out, std::string& error) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, status] = std::from_chars(begin, end, out);
    if (text.empty() || status != std::errc() || stop != end) {
        error = "\"" + text + "\" is not a whole number from " + std::to_string(INT_MIN) + " to " +
                std::to_string(INT_MAX);
        return false;
    }
    return true;
}

// A text shown by the game: UTF-8 without control characters. A text that goes into the host
// friend text or to the game server (names, addresses) must not hold its separators either.
bool parseText(const std::string& text, std::string& out, bool inGrammar, std::string& error) {
    if (!isValidUtf8(text)) {
        error = "the text is not UTF-8";
        return false;
    }
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            error = "the text holds a control character";
            return false;
        }
        if (inGrammar && (c == '#' || c == '|')) {
            error = "names and addresses may not hold \"#\" or \"|\"";
            return false;
        }
    }
    out = text;
    return true;
}

bool parseSeconds(const std::string& text, std::optional<double>& out, std::string& error) {
    if (text == kNever) {
        out.reset();
        return true;
    }
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, seconds);
    if (text.empty() || status != std::errc() || stop != end || !std::isfinite(seconds) || seconds < 0) {
        error = "\"" + text + "\" is neither a number of seconds from 0 nor \"never\"";
        return false;
    }
    out = seconds;
    return true;
}

std::vector<std::string> friendFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar = text.find(kFriendFieldSeparator);; bar = text.find(kFriendFieldSeparator, start)) {
        fields.push_back(trimmed(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

bool parseFriend(const std::string& text, HostProfile& profile, std::string& error) {
    const std::vector<std::string> fields = friendFields(text);
    if (fields.size() != kFriendFieldCount) {
        error = "a friend is \"id | nickname | avatar address | 1 or 0\" (four fields)";
        return false;
    }
    HostFriend entry;
    int id = 0;
    if (!parseInt(fields[0], id, error)) {
        error = "friend id: " + error;
        return false;
    }
    entry.id = std::to_string(id);
    if (!parseText(fields[1], entry.nickname, true, error) || !parseText(fields[2], entry.avatar, true, error))
        return false;
    if (fields[3] != "1" && fields[3] != "0") {
        error = "the last friend field is 1 (plays the game) or 0, not \"" + fields[3] + "\"";
        return false;
    }
    entry.playsGame = fields[3] == "1";
    profile.friends.push_back(std::move(entry));
    return true;
}

using Setter = bool (*)(HostProfile& profile, const std::string& value, std::string& error);

struct Key {
    const char* name;
    bool repeats;  // may appear on several lines
    Setter set;
};

const Key kKeys[] = {
    {"uid", false, [](HostProfile& p, const std::string& v, std::string& e) { return parseInt(v, p.uid, e); }},
    {"nickname", false,
     [](HostProfile& p, const std::string& v, std::string& e) { return parseText(v, p.nickname, true, e); }},
    {"coins", false, [](HostProfile& p, const std::string& v, std::string& e) { return parseInt(v, p.coins, e); }},
    {"avatar", false,
     [](HostProfile& p, const std::string& v, std::string& e) { return parseText(v, p.avatar, true, e); }},
    {"assertion", false,
     [](HostProfile& p, const std::string& v, std::string& e) { return parseText(v, p.assertion, true, e); }},
    {"connect_after", false,
     [](HostProfile& p, const std::string& v, std::string& e) { return parseSeconds(v, p.connectAfterSeconds, e); }},
    {"friend_request_status", false,
     [](HostProfile& p, const std::string& v, std::string& e) { return parseInt(v, p.friendRequestStatus, e); }},
    {"invitation_status", false,
     [](HostProfile& p, const std::string& v, std::string& e) { return parseInt(v, p.invitationStatus, e); }},
    {"connection_failed_text", false,
     [](HostProfile& p, const std::string& v, std::string& e) {
         return parseText(v, p.connectionFailedText, false, e);
     }},
    {"friend", true, [](HostProfile& p, const std::string& v, std::string& e) { return parseFriend(v, p, e); }},
};

const Key* findKey(const std::string& name) {
    for (const Key& key : kKeys)
        if (name == key.name) return &key;
    return nullptr;
}

// One "key = value" line into the profile; false with `error` set.
bool parseLine(const std::string& line, HostProfile& profile, std::vector<std::string>& seen, std::string& error) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        error = "\"key = value\" expected";
        return false;
    }
    const std::string name = trimmed(line.substr(0, equals));
    const Key* key = findKey(name);
    if (!key) {
        error = "unknown key \"" + name + "\"";
        return false;
    }
    if (!key->repeats) {
        for (const std::string& earlier : seen)
            if (earlier == name) {
                error = "\"" + name + "\" is given twice";
                return false;
            }
        seen.push_back(name);
    }
    if (!key->set(profile, trimmed(line.substr(equals + 1)), error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

std::string formatSeconds(const std::optional<double>& seconds) {
    if (!seconds) return kNever;
    char buffer[64];
    const auto [end, status] = std::to_chars(buffer, buffer + sizeof buffer, *seconds);
    return status == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

std::optional<HostProfile> HostProfile::parse(const std::string& text, std::string& error) {
    if (text.size() > kMaxFileBytes) {
        error = "the profile is " + std::to_string(text.size()) + " bytes; a profile holds at most " +
                std::to_string(kMaxFileBytes);
        return std::nullopt;
    }
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    size_t start = text.compare(0, byteOrderMark.size(), byteOrderMark) == 0 ? byteOrderMark.size() : 0;
    HostProfile profile;
    std::vector<std::string> seen;
    for (int number = 1; start <= text.size(); ++number) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string content = trimmed(line);
        if (content.empty() || content.front() == '#') continue;
        if (!parseLine(content, profile, seen, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return std::nullopt;
        }
    }
    if (std::find(seen.begin(), seen.end(), "uid") == seen.end()) {
        error = "the profile names no account: add a line \"uid = NUMBER\"";
        return std::nullopt;
    }
    return profile;
}

std::optional<HostProfile> HostProfile::load(const std::string& path, std::string& error) {
    const FileUtils& files = FileUtils::instance();
    const long long size = files.getFileSize(path);
    if (size < 0) {
        error = "cannot read the host profile " + path;
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(size) > kMaxFileBytes) {
        error = "the host profile " + path + " is " + std::to_string(size) + " bytes; a profile holds at most " +
                std::to_string(kMaxFileBytes);
        return std::nullopt;
    }
    const std::optional<std::vector<uint8_t>> bytes = files.getFileData(path);
    if (!bytes) {
        error = "cannot read the host profile " + path;
        return std::nullopt;
    }
    std::optional<HostProfile> profile = parse(std::string(bytes->begin(), bytes->end()), error);
    if (!profile) error = "host profile " + path + ", " + error;
    return profile;
}

HostProfile HostProfile::makeDefault() {
    std::random_device seed;
    std::uniform_int_distribution<int> uids(kFirstRandomUid, kLastRandomUid);
    HostProfile profile;
    profile.uid = uids(seed);
    profile.nickname = kDefaultNickname;
    return profile;
}

std::string HostProfile::toText() const {
    std::string text =
        "# Vonaro host profile: the platform account that the desktop and headless hosts report\n"
        "# to the game. One \"key = value\" a line; lines starting with \"#\" are comments.\n"
        "# Names and addresses may not hold \"#\" or \"|\".\n"
        "\n"
        "# The player's account id and nickname (edit the nickname freely).\n"
        "uid = " + std::to_string(uid) + "\n"
        "nickname = " + nickname + "\n"
        "# Coin balance and avatar picture address (empty: the placeholder avatar).\n"
        "coins = " + std::to_string(coins) + "\n"
        "avatar = " + avatar + "\n"
        "# The platform's signed word that this is the account's device (vonaro-hostsign sign);\n"
        "# needed only by a game server started with --host-key.\n"
        "assertion = " + assertion + "\n"
        "\n"
        "# Seconds of play until the host reports a connection: 0 = at once, never = never.\n"
        "connect_after = " + formatSeconds(connectAfterSeconds) + "\n"
        "# The text of the dialog shown when there is no connection.\n"
        "connection_failed_text = " + connectionFailedText + "\n"
        "# What a friend request and an invitation answer.\n"
        "friend_request_status = " + std::to_string(friendRequestStatus) + "\n"
        "invitation_status = " + std::to_string(invitationStatus) + "\n"
        "\n"
        "# Friends, one a line: friend = id | nickname | avatar address | 1 if they play, else 0\n"
        "# friend = 100001 | Mika | | 1\n";
    for (const HostFriend& f : friends)
        text += "friend = " + f.id + " | " + f.nickname + " | " + f.avatar + " | " + (f.playsGame ? "1" : "0") + "\n";
    return text;
}

std::string HostProfile::friendText() const {
    std::string text;
    for (const HostFriend& f : friends) {
        if (!text.empty()) text += '#';
        text += f.id + '|' + f.nickname + '|' + f.avatar + '|' + (f.playsGame ? '1' : '0');
    }
    return text;
}

std::string HostProfile::avatarOf(int accountId) const {
    if (accountId == uid) return avatar;
    const std::string id = std::to_string(accountId);
    for (const HostFriend& f : friends)
        if (f.id == id) return f.avatar;
    return {};
}

}  // namespace engine

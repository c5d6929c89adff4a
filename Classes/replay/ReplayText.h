#pragma once
// A replay's bytes as text for a form field or an answer: base64url without padding (RFC
// 4648 section 5), whose letters, digits, "-" and "_" pass percent-encoding and the answer
// grammar unchanged. The grade request carries a replay this way; the game server keeps and
// serves it so. Stateless.

#include <optional>
#include <string>
#include <string_view>

class ReplayText {
public:
    // Replays whose text is longer are not sent with a grade (the server refuses them).
    static constexpr size_t kMaxTextBytes = 256 * 1024;

    static std::string encode(std::string_view bytes);
    // The bytes of `text`, or none when it holds anything but the alphabet or has an
    // impossible length.
    static std::optional<std::string> decode(std::string_view text);
};

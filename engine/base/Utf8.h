#pragma once
// UTF-8 checks and conversions to and from UTF-16 (the text form of a JVM host). Malformed
// input never fails a conversion: each bad sequence, or unpaired surrogate, becomes U+FFFD.

#include <string>
#include <string_view>

namespace engine {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);
// `text` with each malformed sequence replaced by U+FFFD; well-formed text comes back as it is.
std::string toValidUtf8(std::string_view text);
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace engine

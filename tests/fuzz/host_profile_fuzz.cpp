// Host profile parser: any text is parsed or refused without fault, and a parsed profile
// written back out parses again into the same profile.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Utf8.h"
#include "engine/platform/HostProfile.h"

namespace {

bool sameProfile(const engine::HostProfile& a, const engine::HostProfile& b) {
    return a.uid == b.uid && a.nickname == b.nickname && a.coins == b.coins && a.avatar == b.avatar &&
           a.connectAfterSeconds == b.connectAfterSeconds && a.friendRequestStatus == b.friendRequestStatus &&
           a.invitationStatus == b.invitationStatus && a.connectionFailedText == b.connectionFailedText &&
           a.friendText() == b.friendText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!engine::isValidUtf8(engine::utf16ToUtf8(engine::utf8ToUtf16(text)))) std::abort();
    std::string error;
    const auto profile = engine::HostProfile::parse(text, error);
    if (!profile) return 0;
    const auto again = engine::HostProfile::parse(profile->toText(), error);
    if (!again || !sameProfile(*profile, *again)) std::abort();
    return 0;
}

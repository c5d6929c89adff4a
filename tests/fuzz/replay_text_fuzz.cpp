// The replay's text form (base64url without padding), as the grade request carries it and
// the server keeps it: any text decodes or is refused, decoded bytes encode back to the very
// same text (one text per replay), and the input's own bytes survive a round trip.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "replay/ReplayText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto bytes = ReplayText::decode(input); bytes && ReplayText::encode(*bytes) != input) std::abort();
    const std::string text = ReplayText::encode(input);
    if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") != std::string::npos)
        std::abort();
    const auto again = ReplayText::decode(text);
    if (!again || *again != input) std::abort();
    return 0;
}

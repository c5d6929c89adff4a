// The user defaults file: any text parses or is refused with a reason, and parsed values
// written back out parse into the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/UserDefault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string reason;
    const auto values = engine::UserDefault::parse(text, &reason);
    if (!values) return 0;
    const auto again = engine::UserDefault::parse(engine::UserDefault::serialize(*values), &reason);
    if (!again || *again != *values) std::abort();
    return 0;
}

// The headless touches file: any text loads or is refused with a message, and a loaded
// script holds events in the phases it names, never more than the line limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "TouchScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    TouchScript script;
    std::string error;
    if (!script.read(in, "touches", error)) {
        if (error.empty() || error.size() > 2 * TouchScript::kMaxLineBytes) std::abort();
        return 0;
    }
    if (script.events().size() > static_cast<size_t>(TouchScript::kMaxLines)) std::abort();
    for (const auto& touch : script.events())
        if (!(touch.time >= 0)) std::abort();
    return 0;
}

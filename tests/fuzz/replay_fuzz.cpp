// libFuzzer target: arbitrary bytes through the replay reader (both versions it reads, version
// 3's bounded inflating included; tools/fuzz.sh seeds it with a file of each). Whatever it
// accepts keeps the bounds, and writes back to a form that reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "replay/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto replay = Replay::decode(bytes, error);
    if (replay.has_value() == !error.empty()) std::abort();
    if (!replay) return 0;
    if (replay->frames.size() > Replay::kMaxFrames || replay->touches.size() > Replay::kMaxTouches) std::abort();
    std::string again;
    const auto reread = Replay::decode(replay->encode(), again);
    if (!reread || !(*reread == *replay)) std::abort();
    return 0;
}

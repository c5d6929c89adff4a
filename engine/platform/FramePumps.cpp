#include "engine/platform/FramePumps.h"

namespace engine {

FramePumps& FramePumps::instance() {
    static FramePumps pumps;
    return pumps;
}

void FramePumps::runAll() {
    // Indexed, and each pump copied before it runs: a pump may add pumps.
    for (size_t i = 0; i < pumps_.size(); ++i) {
        Pump pump = pumps_[i];
        pump();
    }
}

}  // namespace engine

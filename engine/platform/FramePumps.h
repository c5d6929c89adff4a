#pragma once
// Work that services below the Director need done once a frame on the render thread: the
// Director's main loop runs every pump, after its own frame hooks and before the scheduler.
// A service (the shared HTTP client) adds its pump once for the life of the process, so
// the pump outlives any Director and never has to know one. Render thread only.

#include <functional>
#include <vector>

namespace engine {

class FramePumps {
public:
    using Pump = std::function<void()>;

    static FramePumps& instance();

    void add(Pump pump) { pumps_.push_back(std::move(pump)); }
    // Runs each pump once; a pump may add pumps (they run in the same pass).
    void runAll();

private:
    FramePumps() = default;

    std::vector<Pump> pumps_;
};

}  // namespace engine

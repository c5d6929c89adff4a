#pragma once
// The game's state as one JSON text, for end-to-end tests: the running screen's number, its
// scene tree (engine::SceneDump: classes, pictures, texts, world positions in design points,
// touch registration) and every process-wide table the server's answers fill, with the
// display texts, the probe text and the request and transfer flags. Reads, never changes.

#include <string>

class StateDump {
public:
    StateDump() = delete;

    // The state at game time `seconds`.
    static std::string toJson(double seconds);
    // Writes toJson(seconds) to `path` atomically; false (logged) when it cannot.
    static bool writeFile(const std::string& path, double seconds);
};

#pragma once
// The headless stage the screenshot tools draw on: the picture and text backends installed,
// the director at 800 x 480 with the software renderer and null sound, the game's screen
// metrics set. Made first thing in a tool's main(). It runs frames, taps at
// design points and saves what the screen shows. The director is reset when it goes.

#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"

class ShotStage {
public:
    static constexpr float kFrame = 1.f / 60;

    // Pictures are saved into `outDir`.
    explicit ShotStage(std::string outDir);
    ~ShotStage();
    ShotStage(const ShotStage&) = delete;
    ShotStage& operator=(const ShotStage&) = delete;

    // False when the software renderer could not be made; nothing else works then.
    [[nodiscard]] bool ready() const { return renderer_ != nullptr; }

    static void frames(int count);
    // One touch, down and up at once.
    static void tap(engine::Vec2 at);
    // Runs one frame and saves it as outDir/name; prints the path it saved.
    bool save(const char* name);

private:
    std::string outDir_;
    std::unique_ptr<engine::Renderer> renderer_;
};

#pragma once
// The game suites' fixture: a fresh director at 800 x 480 (design resolution set, screen
// metrics filled), the real Resources/, the recording null audio backend, empty temporary
// cache and data folders, cleared process-wide game state and a capture of every log line.
// Time moves only through advance() (fixed 1/60 s frames); touches go in as design points
// through the touch dispatcher, as a finger's would.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/NullAudioBackend.h"

class GameTestFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60;

    void SetUp() override;
    void TearDown() override;

    // Runs whole 1/60 s frames until `seconds` have passed (rounded to the nearest frame).
    void advance(float seconds);
    void frames(int count);

    // Touch `id` goes down / moves / goes up at a design point.
    void press(engine::Vec2 point, int id = 0);
    void move(engine::Vec2 point, int id = 0);
    void release(engine::Vec2 point, int id = 0);
    void cancel(engine::Vec2 point, int id = 0);
    // Down and up at once, in the same frame.
    void tap(engine::Vec2 point, int id = 0);
    // Down at `from`, `steps` moves to `to`, up at `to`, without frames in between.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 8, int id = 0);

    // The first renderer initialisation of a host: creates and launches the game.
    void launchGame();
    // Puts `layer` in a new scene and makes it the running scene at once.
    engine::RefPtr<engine::Scene> runLayer(const engine::RefPtr<engine::Node>& layer);
    // The running scene's first child (the screen's layer), or null.
    [[nodiscard]] engine::Node* runningLayer() const;

    [[nodiscard]] bool logContains(const std::string& text) const;
    [[nodiscard]] int logCount(const std::string& text) const;
    [[nodiscard]] std::vector<std::string> logLines() const;
    void clearLog();

    [[nodiscard]] engine::NullAudioBackend& audio() const { return *audio_; }
    [[nodiscard]] const std::string& cacheDir() const { return cacheDir_; }
    [[nodiscard]] const std::string& dataDir() const { return dataDir_; }

private:
    void resetGameState();

    engine::NullAudioBackend* audio_ = nullptr;
    std::string tempRoot_;
    std::string cacheDir_;
    std::string dataDir_;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
    engine::LogSink previousSink_;
};

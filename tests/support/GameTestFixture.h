#pragma once
// The game suites' fixture, on top of the engine's: a fresh director at 800 x 480 (design
// resolution set, screen metrics filled), the real Resources/, the recording null audio
// backend, empty temporary cache and data folders, cleared process-wide game state and a
// capture of every log line. Time (advance, frames) and touches in design points (press,
// move, release, cancel, tap, drag) come from the engine fixture.

#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/NullAudioBackend.h"
#include "support/EngineTestFixture.h"
#include "support/TempFolder.h"

class GameTestFixture : public EngineTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A host's first renderer initialisation at 800 x 480, then one frame: the game is
    // launched and its first screen is running.
    void launchGame();
    // Puts `layer` in a new scene and runs one frame: the scene is then the running one.
    engine::RefPtr<engine::Scene> runLayer(const engine::RefPtr<engine::Node>& layer);
    // The running scene's first child (the screen's layer), or null.
    [[nodiscard]] engine::Node* runningLayer() const;

    // Lines of the log that contain `text`.
    [[nodiscard]] int logCount(const std::string& text) const;

    [[nodiscard]] engine::NullAudioBackend& audio() const { return *audio_; }
    [[nodiscard]] const std::string& cacheDir() const { return cacheDir_; }
    [[nodiscard]] const std::string& dataDir() const { return dataDir_; }

private:
    static void resetGameState();

    engine::NullAudioBackend* audio_ = nullptr;
    std::unique_ptr<TempFolder> tempRoot_;
    std::string cacheDir_;
    std::string dataDir_;
};

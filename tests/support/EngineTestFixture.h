#pragma once
// The engine suites' fixture: a fresh director with an 800 x 480 window and design size,
// a running empty scene, and a capture of every log line. Time moves only through
// advance() / frames(), in fixed 1/60 s frames, so every test is deterministic.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Scene.h"

class EngineTestFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60;

    void SetUp() override;
    void TearDown() override;

    // Runs whole 1/60 s frames until `seconds` have passed (rounded to the nearest frame).
    void advance(float seconds);
    void frames(int count);

    [[nodiscard]] engine::Scene* scene() const { return scene_.get(); }

    [[nodiscard]] bool logContains(const std::string& text) const;
    [[nodiscard]] std::vector<std::string> logLines() const;

private:
    engine::RefPtr<engine::Scene> scene_;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
    engine::LogSink previousSink_;
};

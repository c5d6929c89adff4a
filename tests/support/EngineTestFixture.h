#pragma once
// The engine suites' fixture: a fresh director with an 800 x 480 window and design size,
// a running empty scene, and a capture of every log line. Time moves only through
// advance() / frames(), in fixed 1/60 s frames, so every test is deterministic. Touches go
// in as design points through the touch dispatcher, as a finger's would.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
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

    // Touch `id` goes down / moves / goes up / is cancelled at a design point.
    void press(engine::Vec2 point, int id = 0);
    void move(engine::Vec2 point, int id = 0);
    void release(engine::Vec2 point, int id = 0);
    void cancel(engine::Vec2 point, int id = 0);
    // Down and up in the same frame.
    void tap(engine::Vec2 point, int id = 0);
    // Down at `from`, `steps` moves to `to`, up at `to`, without frames in between.
    void drag(engine::Vec2 from, engine::Vec2 to, int steps = 8, int id = 0);

    [[nodiscard]] engine::Scene* scene() const { return scene_.get(); }

    [[nodiscard]] bool logContains(const std::string& text) const;
    [[nodiscard]] std::vector<std::string> logLines() const;

private:
    engine::RefPtr<engine::Scene> scene_;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
    engine::LogSink previousSink_;
};

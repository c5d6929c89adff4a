#pragma once
// The game fixture with a running PollingLayer screen and the round trip every request
// client test makes: send the prepared request, wait (wall clock, guarded) until the HTTP
// client holds its answer, then run frames until the screen's one refresh.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/platform/HttpClient.h"
#include "support/GameTestFixture.h"
#include "tests/net/PollingLayer.h"

class RequestTestFixture : public GameTestFixture {
protected:
    // Only a hang reaches it.
    static constexpr std::chrono::seconds kGuard{30};

    void SetUp() override {
        GameTestFixture::SetUp();
        layer = PollingLayer::create();
        ASSERT_TRUE(layer);
        runLayer(layer);
    }
    void TearDown() override {
        engine::HttpClient::instance().shutdown();
        layer = nullptr;
        GameTestFixture::TearDown();
    }

    // True once the HTTP client has an answer ready to deliver; false if the guard ran out.
    static bool waitForAnswer() {
        const auto end = std::chrono::steady_clock::now() + kGuard;
        while (engine::HttpClient::instance().readyResponseCount() == 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Sends the prepared request and runs frames until its refresh.
    void roundTrip() {
        const int before = layer->refreshes;
        layer->sendRequest();
        ASSERT_TRUE(waitForAnswer());
        for (int frame = 0; frame < 60 && layer->refreshes == before; ++frame) frames(1);
        ASSERT_EQ(layer->refreshes, before + 1);
    }

    engine::RefPtr<PollingLayer> layer;
};

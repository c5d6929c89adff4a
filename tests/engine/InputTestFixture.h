#pragma once
// The engine fixture with quick access to the input dispatchers, and a journal in which test
// handlers write who saw which event, so tests can check delivery and its order.

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/TouchDispatcher.h"
#include "support/EngineTestFixture.h"

namespace inputtest {

class InputTest : public EngineTestFixture {
protected:
    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::TouchDispatcher* touches() { return director()->getTouchDispatcher(); }
    static engine::KeypadDispatcher* keypad() { return director()->getKeypadDispatcher(); }
};

// Lines "who:event" in the order they happened.
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& who, const std::string& what) { lines.push_back(who + ":" + what); }
    [[nodiscard]] size_t count(const std::string& line) const {
        size_t n = 0;
        for (const auto& l : lines) n += (l == line);
        return n;
    }
};

}  // namespace inputtest

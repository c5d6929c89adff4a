#pragma once
// The display texts the game asks for at start-up: row N holds text number N. The game
// picks texts by number, so a text keeps its number for good; new texts go at the end.

#include <string_view>
#include <vector>

namespace vonaro::server {

class SystemTexts {
public:
    // Every text, in number order.
    static const std::vector<std::string_view>& all();
};

}  // namespace vonaro::server

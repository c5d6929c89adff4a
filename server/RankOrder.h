#pragma once
// The ranks the game's rank list shows for a board's entries, best first: equal scores share
// the rank of the first of them (1, 2, 2, 4). The API's rank answers and the web pages both
// number their rows with it.

#include <cstdint>
#include <vector>

#include "Storage.h"

namespace vonaro::server {

class RankOrder {
public:
    // One rank per entry of `entries` (ordered best first, as Storage returns them).
    static std::vector<int64_t> ranks(const std::vector<RankEntry>& entries) {
        std::vector<int64_t> shown;
        shown.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            const bool tied = i > 0 && entries[i].score == entries[i - 1].score;
            shown.push_back(tied ? shown.back() : static_cast<int64_t>(i + 1));
        }
        return shown;
    }
};

}  // namespace vonaro::server

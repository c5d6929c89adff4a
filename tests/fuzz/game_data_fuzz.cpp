// Game data files: any text parses; a table that validates can be read by the rules and the
// timeline without leaving the table, and its timeline stays within the note limit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "play/GameData.h"
#include "play/GameRules.h"
#include "play/SectionClock.h"
#include "play/Timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const GameDataTable table = GameData::parse(text);
    if (table.empty()) std::abort();
    std::string reason;
    if (!GameData::validate(table, reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    (void)GameRules::fromTable(table);
    const auto events = Timeline::build(table, SectionClock::kLeadTime);
    // Notes plus one start and at most one spinner event a section.
    if (events.size() > static_cast<size_t>(GameData::kMaxNoteTimes) + 2 * table.size()) std::abort();
    return 0;
}

#pragma once
// The timeline a game data file's section records imply, worked out here from the section
// rules on their own (float arithmetic, one lead second, notes held back before a spinner
// that follows within three sections, no section start for the first section, no sorting),
// to check the host's --timeline output against.

#include <vector>

#include "SongFiles.h"

namespace e2e {

enum class EventType { Spinner = 0, Notes = 1, SectionStart = 2 };

struct TimelineEvent {
    float time = 0;  // seconds on the music clock
    int record = 0;  // record number of the section
    int kind = 0;    // the section's kind
    EventType type = EventType::Notes;
};

std::vector<TimelineEvent> expectedTimeline(const GameDataRecords& records);

}  // namespace e2e

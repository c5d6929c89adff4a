#pragma once
// Builds the play screen's timeline from a game data table: note, group, key-note and
// spinner events in generation order (never sorted), each `leadTime` seconds before the time
// written in the file, and note events cut at least 2 s before a spinner within three
// sections. The table must have passed GameData::validate.

#include <deque>

#include "play/GameData.h"
#include "play/TimeObject.h"

using TimelineEvents = std::deque<TimeObject>;

class Timeline {
public:
    static TimelineEvents build(const GameDataTable& datas, float leadTime);
};

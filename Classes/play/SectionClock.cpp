#include "play/SectionClock.h"

#include <algorithm>

void SectionClock::reset(const GameDataTable& datas, const GameRules& rules) {
    sections.clear();
    for (size_t record = GameData::kFirstSection; record < datas.size(); ++record)
        sections.push_back(SectionRecord::fromTable(datas, static_cast<int>(record)));
    timeline.clear();
    songTime = 0;
    musicEndTime = rules.musicEndTime;
    tailTime = rules.tailTime;
    sectionCount = rules.sectionCount;
    enterSection(GameData::kFirstSection);
}

bool SectionClock::sectionDue() const {
    return songTime >= section.end - kLeadTime && sectionIndex + 1 <= sectionCount + GameData::kFirstSection - 1;
}

void SectionClock::enterSection(int index) {
    sectionIndex = index;
    sectionStarted = false;
    const int at = index - GameData::kFirstSection;
    section = at >= 0 && static_cast<size_t>(at) < sections.size() ? sections[static_cast<size_t>(at)] : SectionRecord{};
}

std::optional<TimeObject> SectionClock::takeDueEvent() {
    if (timeline.empty() || !(timeline.front().getTime() <= songTime)) return std::nullopt;
    const TimeObject event = timeline.front();
    timeline.pop_front();
    return event;
}

double SectionClock::secondsToNextDue() const {
    const auto until = [this](float moment) { return static_cast<double>(moment) - static_cast<double>(songTime); };
    double due = until(musicEndTime + tailTime);
    if (!musicOver()) due = std::min(due, until(musicEndTime));
    if (sectionIndex + 1 <= sectionCount + GameData::kFirstSection - 1) due = std::min(due, until(section.end - kLeadTime));
    if (!timeline.empty()) due = std::min(due, until(timeline.front().getTime()));
    return due;
}

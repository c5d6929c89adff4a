#pragma once
// The play loop's clock without a screen: the music clock (`songTime`), the current section
// and when the next one takes over, the end of the song, and the cursor over the timeline
// (only its first event is ever looked at). Plain values; the play screen asks it what is
// due each step and acts on the answer.

#include <optional>
#include <vector>

#include "play/GameRules.h"
#include "play/Timeline.h"

class SectionClock {
public:
    // Every event comes this many seconds before the time written in the file.
    static constexpr float kLeadTime = 1.0f;

    // A new game: clock at 0, the sections of `datas`, the first section current and an empty
    // timeline (setTimeline fills it).
    void reset(const GameDataTable& datas, const GameRules& rules);
    void setTimeline(TimelineEvents events) { timeline = std::move(events); }

    // Advances the music clock by one loop step.
    void tick(float dt) { songTime += dt; }
    // Stops the clock where the game ended.
    void stop() { songTime = 0; }
    // Past the music's end and its tail: the game is over.
    [[nodiscard]] bool songOver() const { return !(songTime < musicEndTime + tailTime); }
    // Past the music's end: the music stops.
    [[nodiscard]] bool musicOver() const { return songTime > musicEndTime; }
    // The current section's end (less the lead time) has come and a next section exists.
    [[nodiscard]] bool sectionDue() const;
    // Makes record `index` the current section, not yet started.
    void enterSection(int index);
    // The first timeline event when its time has come, taken off the timeline.
    std::optional<TimeObject> takeDueEvent();
    // How far the clock runs before songOver, musicOver, sectionDue or takeDueEvent next
    // turns true (0 or less: now); measured in the same float sums they compare.
    [[nodiscard]] double secondsToNextDue() const;

    // The current section's key note was created; later section-start events are dropped.
    void markSectionStarted() { sectionStarted = true; }
    [[nodiscard]] bool isSectionStarted() const { return sectionStarted; }

    [[nodiscard]] float getSongTime() const { return songTime; }
    [[nodiscard]] float getLeadTime() const { return kLeadTime; }
    [[nodiscard]] int getSectionIndex() const { return sectionIndex; }
    [[nodiscard]] const SectionRecord& getSection() const { return section; }
    [[nodiscard]] const TimelineEvents& getTimeline() const { return timeline; }

private:
    std::vector<SectionRecord> sections;  // every record from the first section on
    TimelineEvents timeline;
    float songTime = 0;
    float musicEndTime = 0, tailTime = 0;
    int sectionCount = 0;
    int sectionIndex = GameData::kFirstSection;
    SectionRecord section;
    bool sectionStarted = false;
};

#pragma once
// One event of the play screen's timeline: at `time` on the music clock a note (or a group),
// a spinner or a section's key note comes up. A plain value made by Timeline::build.

enum class TimeEventType : int {
    EVENT_SPINNER = 0,        // a spinner comes up
    EVENT_NOTES = 1,          // a note or a group of notes comes up
    EVENT_SECTION_START = 2,  // a new section of notes begins with a key note
};

static_assert(static_cast<int>(TimeEventType::EVENT_SPINNER) == 0 && static_cast<int>(TimeEventType::EVENT_NOTES) == 1 &&
                  static_cast<int>(TimeEventType::EVENT_SECTION_START) == 2,
              "event types are printed by number on the timeline listing");

class TimeObject {
public:
    constexpr TimeObject(float time, int record, int kind, TimeEventType type)
        : time_(time), record_(record), kind_(kind), type_(type) {}

    // Second on the music clock at which the event fires.
    [[nodiscard]] constexpr float getTime() const { return time_; }
    // Record number of the section that produced it.
    [[nodiscard]] constexpr int getRecord() const { return record_; }
    // That section's kind (1 single notes, 2 note groups, 3 spinner).
    [[nodiscard]] constexpr int getKind() const { return kind_; }
    [[nodiscard]] constexpr TimeEventType getType() const { return type_; }

private:
    float time_;
    int record_;
    int kind_;
    TimeEventType type_;
};

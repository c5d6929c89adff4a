#pragma once
// The play screen's note counters without a screen: ids, the notes created and not yet
// reported, the number each note shows within its colour group and the group's colour, and
// which kind the next note is. The screen creates and places the note objects; the spawner
// decides and counts.

#include "notes/NoteKind.h"

class NoteSpawner {
public:
    // Apart from key notes, at most this many notes are on the screen at once.
    static constexpr int kMaxLiveNotes = 3;
    // Numbers within a colour group run 1 (the key note) to this value.
    static constexpr int kNumbersPerGroup = 5;
    static constexpr int kColourGroups = 3;

    void reset() { *this = NoteSpawner(); }

    // A single note's kind: a slider (by a random draw) where both its numbers fit the group
    // and at most one note is on the screen, otherwise a tap note.
    [[nodiscard]] NoteKind chooseKind(bool allowSlider) const;
    [[nodiscard]] bool roomForNote() const { return liveNoteCount < kMaxLiveNotes; }
    [[nodiscard]] bool roomForGroup(int groupSize) const { return groupSize <= kMaxLiveNotes - liveNoteCount; }

    // The id the next note gets.
    [[nodiscard]] int nextId() const { return noteIdCounter + 1; }
    // A note of `kind` was created and placed: it takes its ids and waits for its reports.
    void noteCreated(NoteKind kind);
    // A tap note or slider was shown with the next number(s); after the group's last number
    // the next note starts a new colour group.
    void advanceNumber(NoteKind kind);
    // The colour of the group a new section's key note begins.
    [[nodiscard]] int nextSectionColour() const { return (colourGroup + 1) % kColourGroups; }
    // A new section's key note was created with that colour.
    void startSection(int colour);
    // One id was reported.
    void noteReported() { --liveNoteCount; }
    // Health ran out: the ids still unreported never count.
    void dropUnjudged() { noteIdCounter -= liveNoteCount; }

    [[nodiscard]] int getLiveNoteCount() const { return liveNoteCount; }
    [[nodiscard]] int getNoteIdCounter() const { return noteIdCounter; }
    [[nodiscard]] int getNoteNumber() const { return noteNumber; }
    [[nodiscard]] int getColourGroup() const { return colourGroup; }

private:
    int liveNoteCount = 0;
    int noteIdCounter = 0;
    int noteNumber = 1;
    int colourGroup = 0;
};

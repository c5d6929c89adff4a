#include "play/NoteSpawner.h"

#include "play/NotePlacement.h"

NoteKind NoteSpawner::chooseKind(bool allowSlider) const {
    if (noteNumber < 3 && liveNoteCount < 2 && allowSlider)
        return static_cast<NoteKind>(NotePlacement::getRandom(static_cast<int>(NoteKind::TAP_NOTE),
                                                              static_cast<int>(NoteKind::SLIDER)));
    return NoteKind::TAP_NOTE;
}

void NoteSpawner::noteCreated(NoteKind kind) {
    noteIdCounter += idsOf(kind);
    liveNoteCount += idsOf(kind);
}

void NoteSpawner::advanceNumber(NoteKind kind) {
    noteNumber = (noteNumber + idsOf(kind)) % kNumbersPerGroup;
    if (noteNumber == 0) colourGroup = (colourGroup + 1) % kColourGroups;
}

void NoteSpawner::startSection(int colour) {
    noteNumber = 1;
    colourGroup = colour;
}

#pragma once
// The kinds of note the play screen creates and the kinds a note names when it leaves the
// screen. Their numbers are the ones the game data and the note host use.

enum class NoteKind : int {
    KEY_NOTE = 1,  // a section's first note
    TAP_NOTE = 2,  // a single bubble
    SLIDER = 3,    // two bubbles joined by a line; takes two ids
};

// What a leaving note reports in bubbleDismissCallback (not the same order as NoteKind).
enum class DismissKind : int {
    TAP = 1,
    KEY = 2,
    SLIDER = 3,
};

static_assert(static_cast<int>(NoteKind::KEY_NOTE) == 1 && static_cast<int>(NoteKind::TAP_NOTE) == 2 &&
                  static_cast<int>(NoteKind::SLIDER) == 3,
              "note kinds are the z-orders and numbers of note creation");
static_assert(static_cast<int>(DismissKind::TAP) == 1 && static_cast<int>(DismissKind::KEY) == 2 &&
                  static_cast<int>(DismissKind::SLIDER) == 3,
              "dismissal kinds are the numbers the notes report");

// Ids a note of this kind takes (a slider's end bubble has an id of its own).
constexpr int idsOf(NoteKind kind) { return kind == NoteKind::SLIDER ? 2 : 1; }

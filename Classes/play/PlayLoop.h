#pragma once
// The play loop's decisions without a screen: given the section clock and one step of time,
// what falls due (the game's end, a section change, a key note, a note, a group, a spinner)
// and whether the music has played out; how long until the next step has something to do;
// when a game that ended may show its result. The screen acts on each answer (makes the
// notes, scores the spinner, enters the section). Holds references to the screen's clock,
// score board and spawner, which outlive it. Render thread only.

#include "play/NoteSpawner.h"
#include "play/ScoreBoard.h"
#include "play/SectionClock.h"

class PlayLoop {
public:
    enum class Due { Nothing, GameEnd, SectionChange, KeyNote, Note, Group, Spinner };
    struct Step {
        Due due = Due::Nothing;
        bool musicOver = false;      // past the music's end: the music stops (every step until the end)
        bool scoresSpinner = false;  // SectionChange out of a spinner section: its spinner is scored
        int nextSection = 0;         // SectionChange: the record that becomes current
        int groupSize = 0;           // Group: the current section's group size
        int spinnerSeconds = 0;      // Spinner: the current section's span
    };

    PlayLoop(SectionClock& clock, ScoreBoard& board, const NoteSpawner& spawner)
        : clock_(clock), board_(board), spawner_(spawner) {}

    // A new game: not over.
    void reset() { over_ = false; }
    // One loop step of `dt`: advances the music clock and the double-score clock, then says
    // what is due, in this order: the game's end (the song and its tail over, or the game
    // ended before), a section change, else the first due timeline event (taken off the
    // timeline), dropped as Nothing when it has no room or its section has started.
    Step step(float dt);
    // Ends the game at once (the health ran out); every later step is GameEnd.
    void end() { over_ = true; }
    [[nodiscard]] bool isOver() const { return over_; }
    // How long until a step has something to do: never while paused, at once when over, else
    // the clock's next due moment or the end of double score.
    [[nodiscard]] double secondsToNextDue(bool paused) const;
    // The game is over and every note created has reported.
    [[nodiscard]] bool resultDue() const { return over_ && spawner_.getLiveNoteCount() == 0; }

private:
    // What the due timeline event asks for, into `step`.
    void takeEvent(const TimeObject& event, Step& step) const;

    SectionClock& clock_;
    ScoreBoard& board_;
    const NoteSpawner& spawner_;
    bool over_ = false;
};

#pragma once
// What a note calls on the play screen that holds it (GameScene implements it). Notes find
// it as their parent (a slider's bubbles as their grandparent); they never change score,
// combo or health themselves.

#include "engine/base/Geometry.h"
#include "notes/HitResult.h"
#include "notes/NoteKind.h"

class BubbleBase;

class NoteHost {
public:
    virtual ~NoteHost() = default;
    // Plays the hit sound; called once per accepted touch.
    virtual void playEffectSound() = 0;
    // True when a note with a higher id was already hit; otherwise records `id` as the
    // highest hit so far and returns false.
    virtual bool isHitOrderError(int id) = 0;
    // The outcome of one note; `ratio` (0 to 1) is its timing ratio.
    virtual void countCallback(int id, HitResult result, float ratio) = 0;
    // `noteCount` notes leave the screen and `rectCount` placement rectangles become free;
    // `kind` names the note that leaves.
    virtual void bubbleDismissCallback(BubbleBase* const* notes, int noteCount,
                                       const engine::Rect* rects, int rectCount, DismissKind kind) = 0;
    // The song's time (seconds), for a note's own timing; 0 where there is no song.
    [[nodiscard]] virtual float songSeconds() const { return 0.f; }
    // A tap note was hit `errorSeconds` after its due time (negative: before).
    virtual void hitTimed(float errorSeconds) {}
};

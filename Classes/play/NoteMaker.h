#pragma once
// Makes the play screen's notes: a tap note, slider or key note of the next id at a free
// random place of the screen (NotePlacement), turning a slider for every new place it tries,
// and occupies the rectangles it covers; a note made joins the live notes. The spawner's
// counters change only for a note that was made. Holds references to the play screen's
// spawner, placement and live notes, which outlive it.

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "notes/NoteKind.h"

namespace engine { class Node; }
class BubbleBase;
class NotePlacement;
class NoteSpawner;
class SliderBubble;

class NoteMaker {
public:
    using LiveNotes = std::vector<engine::RefPtr<BubbleBase>>;

    NoteMaker(NoteSpawner& spawner, NotePlacement& placement, LiveNotes& liveNotes)
        : spawner_(spawner), placement_(placement), liveNotes_(liveNotes) {}

    // The note, placed and among the live notes; null (logged) when no free place was found
    // within the draw bound (NotePlacement::kMaxPlacementDraws) or the note could not be
    // built: then no counter has changed.
    engine::RefPtr<BubbleBase> make(NoteKind kind, int colour, int bubbleKind, bool animateLine, int number);
    // The next tap note or (with `allowSlider`) slider of the colour group, numbered on, added
    // to `screen` at its kind's z order; its kind's number, or 0 when no place was free.
    int addNote(engine::Node& screen, bool allowSlider, bool animateLine, int bubbleKind);
    // A group of `groupSize` notes (a slider stands for two), the last never a slider; the rest
    // of the group is dropped once the screen is full.
    void addGroup(engine::Node& screen, int groupSize, int bubbleKind);
    // Notes that leave the screen: `noteCount` of them leave the live notes and `rectCount`
    // rectangles become free, with the fixed log lines of a dismissal.
    void release(BubbleBase* const* notes, int noteCount, const engine::Rect* rects, int rectCount);

private:
    // Moves the note from `first` over fresh draws until `rectOf()` is free, then occupies it;
    // false when the draw bound was reached.
    template <class RectOf>
    bool placeSingle(engine::Node& note, engine::Vec2 first, RectOf rectOf);
    // The same for a slider's three areas, turning it for every new position.
    bool placeSlider(SliderBubble& slider, engine::Vec2 first);

    NoteSpawner& spawner_;
    NotePlacement& placement_;
    LiveNotes& liveNotes_;
};

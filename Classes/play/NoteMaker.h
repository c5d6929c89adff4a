#pragma once
// Makes the play screen's notes: a tap note, slider or key note of the next id at a free
// random place of the screen (NotePlacement), turning a slider for every new place it tries,
// and occupies the rectangles it covers. The spawner's counters change only for a note that
// was made. Holds references to the play screen's spawner and placement, which outlive it.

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
    NoteMaker(NoteSpawner& spawner, NotePlacement& placement) : spawner_(spawner), placement_(placement) {}

    // The note, placed; null (logged) when no free place was found within the draw bound
    // (NotePlacement::kMaxPlacementDraws) or the note could not be built: then no counter
    // has changed but the id drawn.
    engine::RefPtr<BubbleBase> make(NoteKind kind, int colour, int bubbleKind, bool animateLine, int number);

private:
    // Moves the note from `first` over fresh draws until `rectOf()` is free, then occupies it;
    // false when the draw bound was reached.
    template <class RectOf>
    bool placeSingle(engine::Node& note, engine::Vec2 first, RectOf rectOf);
    // The same for a slider's three areas, turning it for every new position.
    bool placeSlider(SliderBubble& slider, engine::Vec2 first);

    NoteSpawner& spawner_;
    NotePlacement& placement_;
};

#include "play/NoteMaker.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "notes/KeyBubble.h"
#include "notes/SingleBubble.h"
#include "notes/SliderBubble.h"
#include "play/NotePlacement.h"
#include "play/NoteSpawner.h"

engine::RefPtr<BubbleBase> NoteMaker::make(NoteKind kind, int colour, int bubbleKind, bool animateLine, int number) {
    const int id = spawner_.nextId();
    const engine::Vec2 position = placement_.getRandomPos();
    engine::RefPtr<BubbleBase> note;
    bool placed = false;
    switch (kind) {
    case NoteKind::TAP_NOTE: {
        auto tap = SingleBubble::create(BubbleRole::ROLE_TAP, id, colour, bubbleKind, number);
        note = tap;
        placed = tap && placeSingle(*tap, position, [&tap] { return tap->getRect(); });
        break;
    }
    case NoteKind::SLIDER: {
        const int lineIndex = NotePlacement::getRandom(0, 2);
        const float angle = placement_.getRandomAngle(position);
        auto slider = SliderBubble::create(id, colour, bubbleKind, lineIndex, angle, animateLine, number);
        note = slider;
        placed = slider && placeSlider(*slider, position);
        break;
    }
    case NoteKind::KEY_NOTE: {
        auto key = KeyBubble::create(id, colour, bubbleKind);
        note = key;
        placed = key && placeSingle(*key, position, [&key] { return key->getRect(); });
        break;
    }
    }
    if (!placed) {
        if (note) {
            engine::log("GameScene: no free place for note %d after %d draws; it is not created", id,
                        NotePlacement::kMaxPlacementDraws);
            note->cleanup();
        }
        return nullptr;
    }
    spawner_.noteCreated(kind);
    liveNotes_.push_back(note);
    return note;
}

// The numbered log lines are the fixed diagnostic lines of a dismissal.
void NoteMaker::release(BubbleBase* const* notes, int noteCount, const engine::Rect* rects, int rectCount) {
    engine::log("bubbleDismissCallback11111111111");
    for (int i = 0; notes && i < noteCount; ++i) {
        auto found = std::find(liveNotes_.begin(), liveNotes_.end(), notes[i]);
        if (found != liveNotes_.end()) liveNotes_.erase(found);
    }
    engine::log("bubbleDismissCallback22222222222");
    engine::log("bubbleDismissCallback33333333333333");
    for (int i = 0; rects && i < rectCount; ++i)
        placement_.release(rects[i], [](int size, int index) { engine::log("count=%d index=%d", size, index); });
    engine::log("bubbleDismissCallback44444444444444");
}

int NoteMaker::addNote(engine::Node& screen, bool allowSlider, bool animateLine, int bubbleKind) {
    const NoteKind kind = spawner_.chooseKind(allowSlider);
    auto note = make(kind, spawner_.getColourGroup(), bubbleKind, animateLine, spawner_.getNoteNumber() + 1);
    if (!note) return 0;
    spawner_.advanceNumber(kind);
    screen.addChild(note, static_cast<int>(kind));
    return static_cast<int>(kind);
}

void NoteMaker::addGroup(engine::Node& screen, int groupSize, int bubbleKind) {
    for (int i = 0; i < groupSize; ++i) {
        const bool last = i == groupSize - 1;
        const int kind = addNote(screen, !last, false, bubbleKind);
        if (kind == 0) return;  // the screen is full: the rest of the group is dropped
        if (kind == static_cast<int>(NoteKind::SLIDER)) ++i;  // a slider stands for two notes of the group
    }
}

template <class RectOf>
bool NoteMaker::placeSingle(engine::Node& note, engine::Vec2 first, RectOf rectOf) {
    const bool found = placement_.findPlace(first, [&](engine::Vec2 at, bool) {
        note.setPosition(at);
        return !placement_.testCover(rectOf());
    });
    if (found) placement_.occupy(rectOf());
    return found;
}

bool NoteMaker::placeSlider(SliderBubble& slider, engine::Vec2 first) {
    const bool found = placement_.findPlace(first, [&](engine::Vec2 at, bool retry) {
        if (retry) slider.changeAngle(placement_.getRandomAngle(at));
        slider.setPosition(at);
        return !placement_.testCover(slider.getCenterRect()) && !placement_.testCover(slider.getEndBubble()->getRect()) &&
               !placement_.testCover(slider.getStartBubble()->getRect());
    });
    if (found) {
        placement_.occupy(slider.getStartBubble()->getRect());
        placement_.occupy(slider.getCenterRect());
        placement_.occupy(slider.getEndBubble()->getRect());
    }
    return found;
}

#pragma once
// What the built-in player reads of the play screen that holds it (GameScene implements it):
// the notes created and not yet dismissed, in the order they were created, and the spinner
// on the screen. Reading them costs nothing per node of the screen.

#include <vector>

#include "engine/base/Ref.h"

class BubbleBase;
class Spiner;

class LiveNoteSource {
public:
    virtual ~LiveNoteSource() = default;
    [[nodiscard]] virtual const std::vector<engine::RefPtr<BubbleBase>>& getLiveNotes() const = 0;
    // The spinner on the screen, or null.
    [[nodiscard]] virtual Spiner* getSpinner() const = 0;
};

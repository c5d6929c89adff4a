#pragma once
// The built-in player: a node on the play screen that, every frame, looks at the notes of
// its parent and plays them through the touch dispatcher as a finger would, in order of
// their ids: key notes at their best moment, tap notes before they shrink, sliders pressed
// on the start bubble and dragged into the end bubble, spinners circled clockwise. It reads
// the screen's live notes and spinner (LiveNoteSource) and holds only the note its finger is
// on; it never walks the screen's children.

#include <optional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/nodes/Node.h"

class LiveNoteSource;
class SliderBubble;
class Spiner;

class AutoPlayer : public engine::Node {
public:
    // How the player moves a finger.
    static constexpr float kTapAge = 0.3f;            // a tap note is touched this long after it appears
    static constexpr float kKeyBestAge = 1.2f;        // a key note's report then comes at its best ratio
    static constexpr float kShrinkMargin = 0.2f;      // a note is touched at least this long before it shrinks
    static constexpr float kDragSeconds = 0.25f;      // from a slider's start bubble to its end bubble
    static constexpr float kSpinRadius = 100.f;       // distance of the finger from a spinner's centre
    static constexpr float kSpinDegreesPerFrame = 12.f;

    static engine::RefPtr<AutoPlayer> create();
    // Gives the play screen of the running scene (its child that takes note reports) a
    // player, unless it has one; true when that screen now has a player.
    static bool attachToRunningScene();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    struct Drag {
        int touchId;
        engine::RefPtr<SliderBubble> slider;
        engine::Vec2 from, to;
        float elapsed = 0.f;
    };
    struct Spin {
        int touchId;
        engine::RefPtr<Spiner> spinner;
        float degrees;
    };
    // One note waiting for its touch.
    struct Waiting {
        int id;
        engine::Vec2 point;             // where to touch it
        SliderBubble* slider;           // the slider to drag, or null for a tap
        float remainingToPreferred;     // seconds until its best moment
        float remainingToLatest;        // seconds until it must have been touched
    };

    std::vector<Waiting> collectWaiting() const;
    void playNotes();
    void touchNote(const Waiting& note);
    void continueDrag(float dt);
    void continueSpin();
    void startSpinIfIdle();
    void send(engine::TouchPhase phase, int touchId, engine::Vec2 point) const;
    void releaseAll();

    // The play screen it is on (its parent, non-owning), null while off the screen.
    LiveNoteSource* source_ = nullptr;
    std::optional<Drag> drag_;
    std::optional<Spin> spin_;
    int nextTouchId_ = 1;
    // The player on the running play screen (set while it is on a screen), or null.
    static AutoPlayer* onScreen_;

protected:
    friend struct engine::RefFactory;
    AutoPlayer() = default;
};

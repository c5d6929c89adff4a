#pragma once
// Common base of the tap note, the key note and the slider: a sprite without a picture of
// its own (its children carry the pictures) that knows its id, its outcome and how long it
// has been on the screen, and shows the hit effect. Held by its parent and by the play
// screen's list of live notes; it talks to the play screen only through NoteHost.

#include <functional>

#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "notes/HitResult.h"

class NoteHost;

class BubbleBase : public engine::Sprite {
public:
    static constexpr float kScaleTimerInterval = 0.1f;
    static constexpr int kOverlayTag = 13;  // the miss or error picture

    virtual void setId(int id) { id_ = id; }
    [[nodiscard]] virtual int getId() const { return id_; }
    // The number a note with this id would show: id mod 5, or 5 when that is 0.
    [[nodiscard]] virtual int getNumber() const;
    // Adds `dt` to the time on screen and returns the new total.
    virtual float scaleTimer(float dt);

    // Counts the time on screen in steps of kScaleTimerInterval.
    void startScaleTimer();
    // Stops counting and returns the time counted, in seconds.
    float stopScaleTimer();
    [[nodiscard]] float getScaleTimerValue() const { return scaleTimer_; }

    // Starts the hit effect: a ring and a burst of particles at the note's origin.
    void addParticle();

    [[nodiscard]] HitResult getResult() const { return result_; }

protected:
    explicit BubbleBase(int id) : id_(id) {}

    // The play screen `levels` parents up (1: the parent), or null (logged) when there is none.
    [[nodiscard]] NoteHost* findHost(int levels) const;
    // Judges an accepted touch: plays the hit sound and sets the result to HIT or ORDER_ERROR.
    void judgeTouch(NoteHost* host);
    // The animation after a touch. A hit shrinks `ball` away at once and calls `report` 0.3 s
    // later; an order error calls `showError` on the note, waits 0.5 s, shrinks the note and
    // calls `report`.
    void startExplode(engine::Node& ball, std::function<void()> showError, std::function<void()> report);
    // Shows `picture` at the note's origin with the note at full size (the miss and error
    // looks); a note shows one such picture at most.
    void showOverlay(const char* picture);

    HitResult result_ = HitResult::MISS;

private:
    engine::RefPtr<engine::ParticleSystem> ring_;
    engine::RefPtr<engine::ParticleSystem> burst_;
    int id_;
    float scaleTimer_ = 0.f;

protected:
    friend struct engine::RefFactory;
};

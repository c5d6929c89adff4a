#include "play/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/director/Director.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/nodes/Scene.h"
#include "notes/KeyBubble.h"
#include "notes/LiveNoteSource.h"
#include "notes/NoteHost.h"
#include "notes/SingleBubble.h"
#include "notes/SliderBubble.h"
#include "notes/Spiner.h"

namespace {

using engine::TouchPhase;

constexpr int kPlayerZOrder = 1000;
constexpr float kSpinStartDegrees = 5.f;  // keeps the finger's events off the wheel's top and bottom

// How long a tap or slider note stays full size, counted like its scale timer.
float shrinkAge(const SingleBubble& bubble) {
    return bubble.getWaitTime() + (bubble.getRole() == BubbleRole::ROLE_TAP ? 0.5f : 1.f);
}

engine::Vec2 centreOf(const engine::Rect& r) { return {r.getMidX(), r.getMidY()}; }

}  // namespace

AutoPlayer* AutoPlayer::onScreen_ = nullptr;

engine::RefPtr<AutoPlayer> AutoPlayer::create() {
    auto player = engine::makeRef<AutoPlayer>();
    return player->init() ? player : nullptr;
}

bool AutoPlayer::attachToRunningScene() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return false;
    if (onScreen_ && onScreen_->getParent() && onScreen_->getParent()->getParent() == scene) return true;
    // A scene holds a handful of layers; the play screen's own children are not walked.
    for (const auto& child : scene->getChildren()) {
        if (!dynamic_cast<NoteHost*>(child.get()) || !dynamic_cast<LiveNoteSource*>(child.get())) continue;
        auto player = create();
        if (!player) return false;
        child->addChild(player, kPlayerZOrder);
        return true;
    }
    return false;
}

bool AutoPlayer::init() {
    scheduleUpdate();
    return true;
}

void AutoPlayer::onEnter() {
    Node::onEnter();
    source_ = dynamic_cast<LiveNoteSource*>(getParent());
    onScreen_ = this;
}

void AutoPlayer::onExit() {
    releaseAll();
    source_ = nullptr;
    if (onScreen_ == this) onScreen_ = nullptr;
    Node::onExit();
}

void AutoPlayer::update(float dt) {
    if (!source_) return;
    if (drag_) continueDrag(dt);
    if (!drag_) playNotes();
    if (spin_) continueSpin();
    else startSpinIfIdle();
}

// The untouched notes on the play screen, by id, with the time left to their best moment
// and to the moment they start to shrink.
std::vector<AutoPlayer::Waiting> AutoPlayer::collectWaiting() const {
    std::vector<Waiting> waiting;
    for (const auto& note : source_->getLiveNotes()) {
        BubbleBase* child = note.get();
        if (child->getParent() != getParent() || !child->isVisible()) continue;
        if (auto* key = dynamic_cast<KeyBubble*>(child)) {
            if (!key->isActive()) continue;
            const float age = key->getScaleTimerValue();
            waiting.push_back({key->getId(), centreOf(key->getRect()), nullptr, kKeyBestAge - age,
                               key->getWaitTime() + 1.f - kShrinkMargin - age});
        } else if (auto* tap = dynamic_cast<SingleBubble*>(child)) {
            if (!tap->isActive() || tap->getRole() != BubbleRole::ROLE_TAP) continue;
            const float age = tap->getScaleTimerValue();
            waiting.push_back({tap->getId(), centreOf(tap->getRect()), nullptr, kTapAge - age,
                               shrinkAge(*tap) - kShrinkMargin - age});
        } else if (auto* slider = dynamic_cast<SliderBubble*>(child)) {
            SingleBubble* start = slider->getStartBubble();
            if (!start || !start->isActive()) continue;
            const float age = start->getScaleTimerValue();
            const float latest = shrinkAge(*start) - kShrinkMargin - kDragSeconds - age;
            waiting.push_back({slider->getId(), centreOf(start->getRect()), slider, std::min(kTapAge - age, latest), latest});
        }
    }
    std::sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) { return a.id < b.id; });
    return waiting;
}

// Touches the notes in id order. The first waiting note is touched at its best moment, or
// earlier when a later note would otherwise start to shrink before its own turn.
void AutoPlayer::playNotes() {
    const std::vector<Waiting> waiting = collectWaiting();
    for (size_t i = 0; i < waiting.size() && !drag_; ++i) {
        float due = waiting[i].remainingToPreferred;
        for (size_t j = i + 1; j < waiting.size(); ++j) due = std::min(due, waiting[j].remainingToLatest);
        if (due > 0.f) return;
        touchNote(waiting[i]);
    }
}

void AutoPlayer::touchNote(const Waiting& note) {
    const int touchId = nextTouchId_++;
    send(TouchPhase::Began, touchId, note.point);
    if (note.slider) {
        drag_ = Drag{touchId, engine::RefPtr<SliderBubble>(note.slider), note.point, centreOf(note.slider->getEndBubble()->getRect())};
        return;
    }
    send(TouchPhase::Ended, touchId, note.point);
}

// Moves the finger along the slider's line; it lifts inside the end bubble.
void AutoPlayer::continueDrag(float dt) {
    Drag& d = *drag_;
    if (!d.slider->getParent()) {
        send(TouchPhase::Cancelled, d.touchId, d.to);
        drag_.reset();
        return;
    }
    d.elapsed += dt;
    const float t = std::min(1.f, d.elapsed / kDragSeconds);
    const engine::Vec2 point = d.from + (d.to - d.from) * t;
    send(TouchPhase::Moved, d.touchId, point);
    if (t < 1.f) return;
    send(TouchPhase::Ended, d.touchId, point);
    drag_.reset();
}

void AutoPlayer::startSpinIfIdle() {
    Spiner* spinner = source_->getSpinner();
    if (!spinner || spinner->getParent() != getParent() || !spinner->isActive() || !spinner->isVisible()) return;
    if (drag_ || !collectWaiting().empty()) return;
    spin_ = Spin{nextTouchId_++, engine::RefPtr<Spiner>(spinner), kSpinStartDegrees};
    const float r = engine::degreesToRadians(kSpinStartDegrees);
    send(TouchPhase::Began, spin_->touchId, spinner->getPosition() + engine::Vec2{std::sin(r), std::cos(r)} * kSpinRadius);
}

// Circles clockwise around the spinner's centre until its count-down ends.
void AutoPlayer::continueSpin() {
    Spin& s = *spin_;
    const engine::Vec2 centre = s.spinner->getPosition();
    if (!s.spinner->getParent() || !s.spinner->isActive()) {
        send(TouchPhase::Ended, s.touchId, centre + engine::Vec2{0.f, kSpinRadius});
        spin_.reset();
        return;
    }
    s.degrees = std::fmod(s.degrees + kSpinDegreesPerFrame, 360.f);
    const float r = engine::degreesToRadians(s.degrees);
    send(TouchPhase::Moved, s.touchId, centre + engine::Vec2{std::sin(r), std::cos(r)} * kSpinRadius);
}

void AutoPlayer::send(TouchPhase phase, int touchId, engine::Vec2 point) const {
    engine::Director::getInstance()->getTouchDispatcher()->handleTouchesInDesign(phase, {{touchId, point}});
}

void AutoPlayer::releaseAll() {
    if (drag_) send(TouchPhase::Cancelled, drag_->touchId, drag_->to);
    if (spin_) send(TouchPhase::Cancelled, spin_->touchId, spin_->spinner->getPosition());
    drag_.reset();
    spin_.reset();
}

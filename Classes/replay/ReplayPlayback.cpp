/*
 * Drives the play screen from a recording. begin puts the recorded settings in force and enters
 * the screen, then each step sends the touches filed before a frame and runs that frame, during
 * which the finger node sends those filed inside it. Both paths share nextTouch_, so each batch
 * goes out once and in order. After a failed begin, the watching flag and sub-step stay changed
 * until the destructor runs.
 */
#include "replay/ReplayPlayback.h"

#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "replay/ReplayFinger.h"
#include "replay/ReplayScreen.h"

namespace {
constexpr int kFingerZOrder = 1000;

// The play screen among the scene's children: the node and its replay side.
engine::Node* playScreenOf(engine::Scene* scene) {
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (dynamic_cast<ReplayScreen*>(child.get())) return child.get();
    return nullptr;
}
}  // namespace

ReplayPlayback::ReplayPlayback(Replay replay) : replay_(std::move(replay)) {}

ReplayPlayback::~ReplayPlayback() {
    // The screen can keep the finger node alive after this object, and its callback holds `this`.
    if (finger_) finger_->disarm();
    if (subStepsBefore_) engine::Director::getInstance()->setSubStepSeconds(*subStepsBefore_);
    ReplayScreen::setWatching(false);
}

bool ReplayPlayback::begin(std::string& error) {
    if (replay_.songRow.empty()) {
        error = "the replay names no song";
        return false;
    }
    ReplayScreen::setWatching(true);
    // Sub-steps as recorded: each recorded step (a sub-step) then runs as exactly one.
    engine::Director* stepping = engine::Director::getInstance();
    subStepsBefore_ = stepping->getSubStepSeconds();
    // Ticks become seconds: 2 ticks give 2/1024, or 1/512 s.
    stepping->setSubStepSeconds(static_cast<double>(replay_.subStepTicks) / Replay::kStepTicksPerSecond);
    // Must come before the scene change, as the recorded state is the one from the screen's
    // creation.
    Replay::setRandomGeneratorState(replay_.randomState);
    GameApp::ChangeScene(SceneId::kGame, StringTable{replay_.songRow});
    const engine::Director* director = engine::Director::getInstance();
    // The entered scene may still be waiting as the next one, so that is searched first.
    engine::Node* screen = playScreenOf(director->getNextScene() ? director->getNextScene() : director->getRunningScene());
    if (!screen) {
        error = "the song of the replay (" + replay_.songId() + ") cannot be played here";
        return false;
    }
    if (dynamic_cast<const ReplayScreen*>(screen)->readDataHash() != replay_.dataHash) {
        error = "the game data file of song " + replay_.songId() + " differs from the recorded one";
        return false;
    }
    // nextFrame_ is still the running frame's index here, because step advances it only after the
    // frame returns.
    finger_ = ReplayFinger::create([this] { dispatchUntil(nextFrame_, true); });
    screen->addChild(finger_, kFingerZOrder);
    return true;
}

// Sends, in recorded order, the touches filed before frame `frame` (between frames) or, with
// `inFrame`, also those filed during it. A touch left over from an earlier frame goes first.
void ReplayPlayback::dispatchUntil(size_t frame, bool inFrame) {
    engine::TouchDispatcher* dispatcher = engine::Director::getInstance()->getTouchDispatcher();
    while (nextTouch_ < replay_.touches.size()) {
        const ReplayTouch& touch = replay_.touches[nextTouch_];
        // With frame 5 and inFrame false, a batch filed before frame 5 goes out, while one filed
        // during it waits for the finger node's call.
        if (touch.frame > frame || (touch.frame == frame && touch.inFrame && !inFrame)) break;
        // Advanced before the dispatch, so a nested call would not send the same batch again.
        ++nextTouch_;
        lastPoints_.insert(lastPoints_.end(), touch.points.begin(), touch.points.end());
        if (touchListener_) touchListener_(touch);
        dispatcher->handleTouchesInDesign(touch.phase, touch.points);
    }
}

engine::Node* ReplayPlayback::screen() const { return finger_ ? finger_->getParent() : nullptr; }

bool ReplayPlayback::step() {
    if (finished()) return false;
    lastPoints_.clear();
    dispatchUntil(nextFrame_, false);
    GameApp::frame(replay_.frames[nextFrame_]);
    ++nextFrame_;
    return true;
}

bool ReplayPlayback::run(std::string& error) {
    if (!begin(error)) return false;
    while (step()) {
    }
    return true;
}

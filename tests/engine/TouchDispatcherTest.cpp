// Touch dispatch: asking order, claims, swallowing, standard sets, changes during a
// dispatch and the view-to-design conversion.

#include <functional>

#include "InputTestFixture.h"
#include "engine/core/Touch.h"

using engine::makeRef;
using engine::RefPtr;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;
using inputtest::Journal;

namespace {

class TargetedRecorder : public engine::Ref, public engine::TargetedTouchDelegate {
public:
    ~TargetedRecorder() override { if (destroyed) *destroyed = true; }

    engine::Ref* touchOwner() override { return this; }
    bool onTouchBegan(Touch* t) override {
        journal_.add(name_, "began" + std::to_string(t->getId()));
        if (whenBegan) whenBegan(t);
        return claimIf ? claimIf(t) : claims_;
    }
    void onTouchMoved(Touch* t) override {
        journal_.add(name_, "moved" + std::to_string(t->getId()));
        lastDelta = t->getDelta();
        lastStart = t->getStartLocation();
    }
    void onTouchEnded(Touch* t) override {
        journal_.add(name_, "ended" + std::to_string(t->getId()));
        if (whenEnded) whenEnded(t);
    }
    void onTouchCancelled(Touch* t) override { journal_.add(name_, "cancelled" + std::to_string(t->getId())); }

    std::function<void(Touch*)> whenBegan, whenEnded;
    std::function<bool(Touch*)> claimIf;
    bool* destroyed = nullptr;
    Vec2 lastDelta, lastStart;

private:
    std::string name_;
    Journal& journal_;
    bool claims_;

protected:
    friend struct engine::RefFactory;
    TargetedRecorder(std::string name, Journal& journal, bool claims) : name_(std::move(name)), journal_(journal), claims_(claims) {}
};

class StandardRecorder : public engine::Ref, public engine::StandardTouchDelegate {
public:
    engine::Ref* touchOwner() override { return this; }
    void onTouchesBegan(const std::vector<Touch*>& t) override { record("began", t); }
    void onTouchesMoved(const std::vector<Touch*>& t) override { record("moved", t); }
    void onTouchesEnded(const std::vector<Touch*>& t) override { record("ended", t); }
    void onTouchesCancelled(const std::vector<Touch*>& t) override { record("cancelled", t); }

private:
    void record(const std::string& what, const std::vector<Touch*>& touches) {
        std::string ids;
        for (Touch* t : touches) ids += std::to_string(t->getId());
        journal_.add(name_, what + ids);
    }
    std::string name_;
    Journal& journal_;

protected:
    friend struct engine::RefFactory;
    StandardRecorder(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
};

class TouchDispatch : public inputtest::InputTest {
protected:
    RefPtr<TargetedRecorder> targeted(const std::string& name, int priority, bool claims, bool swallows = true) {
        auto r = makeRef<TargetedRecorder>(name, journal, claims);
        touches()->addTargetedDelegate(r.get(), priority, swallows);
        return r;
    }
    RefPtr<StandardRecorder> standard(const std::string& name, int priority = 0) {
        auto r = makeRef<StandardRecorder>(name, journal);
        touches()->addStandardDelegate(r.get(), priority);
        return r;
    }
    Journal journal;
};

using Lines = std::vector<std::string>;

TEST_F(TouchDispatch, TargetedHandlersAreAskedByPriorityAndAmongEqualsLastRegisteredFirst) {
    auto a = targeted("a", 0, false);
    auto b = targeted("b", -5, false);
    auto c = targeted("c", 0, false);
    auto d = targeted("d", 10, false);
    auto e = targeted("e", -5, false);
    press({10, 10});
    EXPECT_EQ(journal.lines, (Lines{"e:began0", "b:began0", "c:began0", "a:began0", "d:began0"}));
}

TEST_F(TouchDispatch, SwallowingClaimerHidesTheTouchWhileANonSwallowingOneShares) {
    struct Case { bool swallows; size_t laterSees; };
    for (Case k : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(k.swallows ? "swallowing" : "not swallowing");
        journal.lines.clear();
        touches()->removeAllDelegates();
        auto first = targeted("first", -1, true, k.swallows);
        auto later = targeted("later", 0, true);
        auto layer = standard("layer");
        press({10, 10});
        move({20, 10});
        release({20, 10});
        EXPECT_EQ(journal.count("first:began0") + journal.count("first:moved0") + journal.count("first:ended0"), 3u);
        EXPECT_EQ(journal.count("later:began0"), k.laterSees);
        EXPECT_EQ(journal.count("later:ended0"), k.laterSees);
        // "later" claims and swallows when it is asked, so the layer never sees the touch.
        EXPECT_EQ(journal.count("layer:began0"), 0u);
    }
}

TEST_F(TouchDispatch, ClaimedTouchReceivesItsMovesAndEndAndAnUnclaimedOneDoesNot) {
    auto refuser = targeted("refuser", -1, false);
    auto claimer = targeted("claimer", 0, true);
    press({100, 100});
    move({130, 100});
    move({130, 150});
    release({130, 150});
    EXPECT_EQ(journal.lines, (Lines{"refuser:began0", "claimer:began0", "claimer:moved0", "claimer:moved0", "claimer:ended0"}));
    EXPECT_EQ(claimer->lastDelta, Vec2(0, 50));
    EXPECT_EQ(claimer->lastStart, Vec2(100, 100));

    // A cancelled touch ends its claim too: later events of that id reach nobody.
    journal.lines.clear();
    press({10, 10}, 3);
    cancel({10, 10}, 3);
    move({20, 20}, 3);
    release({20, 20}, 3);
    EXPECT_EQ(journal.lines, (Lines{"refuser:began3", "claimer:began3", "claimer:cancelled3"}));
}

TEST_F(TouchDispatch, TouchEndingWhileDispatchIsOffLeavesNoClaimBehind) {
    auto claimer = targeted("claimer", 0, false);
    claimer->claimIf = [](Touch* t) { return t->getId() == 1; };
    press({10, 10}, 1);
    touches()->setDispatchEvents(false);
    release({10, 10}, 1);
    touches()->setDispatchEvents(true);
    // The next touch object may reuse the ended one's memory; it was never claimed.
    press({10, 10}, 2);
    move({20, 10}, 2);
    release({20, 10}, 2);
    EXPECT_EQ(journal.lines, (Lines{"claimer:began1", "claimer:began2"}));
}

TEST_F(TouchDispatch, ClaimsAreKeptPerTouchAndStandardHandlersGetOnlyUnswallowedTouches) {
    auto left = targeted("left", 0, false);
    left->claimIf = [](Touch* t) { return t->getLocation().x < 400; };
    auto layerLow = standard("low", 5);
    auto layerHigh = standard("high", -5);
    touches()->handleTouchesInDesign(TouchPhase::Began, {{1, {100, 100}}, {2, {600, 100}}});
    touches()->handleTouchesInDesign(TouchPhase::Moved, {{1, {110, 100}}, {2, {610, 100}}});
    touches()->handleTouchesInDesign(TouchPhase::Ended, {{1, {110, 100}}, {2, {610, 100}}});
    EXPECT_EQ(journal.lines, (Lines{"left:began1", "left:began2", "high:began2", "low:began2",
                                    "left:moved1", "high:moved2", "low:moved2",
                                    "left:ended1", "high:ended2", "low:ended2"}));
}

TEST_F(TouchDispatch, HandlerAddedDuringADispatchDoesNotSeeThatTouch) {
    RefPtr<TargetedRecorder> late;
    auto first = targeted("first", 0, false);
    first->whenBegan = [&](Touch*) {
        if (!late) late = targeted("late", -10, true);
    };
    press({10, 10});
    move({20, 10});
    release({20, 10});
    EXPECT_EQ(journal.lines, (Lines{"first:began0"}));

    journal.lines.clear();
    press({10, 10}, 1);
    EXPECT_EQ(journal.lines, (Lines{"late:began1"}));
}

TEST_F(TouchDispatch, HandlerRemovedDuringADispatchIsSkippedAndReleasedAfterIt) {
    bool removedGone = false, transientGone = false;
    auto remover = targeted("remover", -1, false);
    auto victim = targeted("victim", 0, true);
    victim->destroyed = &removedGone;
    engine::TargetedTouchDelegate* victimHandler = victim.get();
    victim = nullptr;  // only the dispatcher holds it now
    remover->whenBegan = [&](Touch*) {
        touches()->removeDelegate(victimHandler);
        // A handler that joins and leaves within the same dispatch.
        auto transient = makeRef<TargetedRecorder>("transient", journal, true);
        transient->destroyed = &transientGone;
        touches()->addTargetedDelegate(transient.get(), -50, true);
        touches()->removeDelegate(static_cast<engine::TargetedTouchDelegate*>(transient.get()));
    };
    press({10, 10});
    EXPECT_EQ(journal.lines, (Lines{"remover:began0"}));
    EXPECT_TRUE(removedGone);
    EXPECT_TRUE(transientGone);
    EXPECT_FALSE(touches()->hasDelegate(victimHandler));
}

// A new priority for a handler that was removed in the same dispatch does not bring it back.
TEST_F(TouchDispatch, PriorityChangeOfAHandlerRemovedDuringADispatchDoesNotRegisterItAgain) {
    bool victimGone = false;
    auto remover = targeted("remover", -1, false);
    auto victim = targeted("victim", 0, true);
    victim->destroyed = &victimGone;
    engine::TargetedTouchDelegate* victimHandler = victim.get();
    victim = nullptr;
    remover->whenBegan = [&](Touch*) {
        touches()->removeDelegate(victimHandler);
        touches()->setPriority(victimHandler, 5);
    };
    press({10, 10});
    EXPECT_TRUE(victimGone);
    EXPECT_FALSE(touches()->hasDelegate(victimHandler));
}

TEST_F(TouchDispatch, HandlerRemovingItselfStaysAliveUntilItsCallbackReturns) {
    bool gone = false, goneInsideCallback = true;
    auto self = targeted("self", 0, true);
    self->destroyed = &gone;
    self->whenEnded = [&](Touch*) {
        touches()->removeDelegate(static_cast<engine::TargetedTouchDelegate*>(self.get()));
        self = nullptr;
        goneInsideCallback = gone;
    };
    tap({10, 10});
    EXPECT_FALSE(goneInsideCallback);
    EXPECT_TRUE(gone);
}

TEST_F(TouchDispatch, ViewTouchesAreConvertedToDesignPointsThroughTheDirector) {
    struct Case { engine::Size frame; Vec2 view; Vec2 design; };
    const Case cases[] = {
        {{800, 480}, {0, 0}, {0, 480}},
        {{1000, 480}, {100, 480}, {0, 0}},     // 100 px borders left and right
        {{1000, 480}, {900, 0}, {800, 480}},
        {{1000, 480}, {500, 240}, {400, 240}},
        {{1280, 720}, {40, 720}, {0, 0}},      // scale 1.5, 40 px borders
        {{1280, 720}, {640, 360}, {400, 240}},
    };
    Vec2 seen, seenView;
    auto probe = targeted("probe", 0, true);
    probe->claimIf = [&](Touch* t) { seen = t->getLocation(); seenView = t->getLocationInView(); return true; };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.frame.width) + "x" + std::to_string(k.frame.height));
        director()->setFrameSize(k.frame.width, k.frame.height);
        touches()->handleTouches(TouchPhase::Began, {{0, k.view}});
        touches()->handleTouches(TouchPhase::Ended, {{0, k.view}});
        EXPECT_NEAR(seen.x, k.design.x, 1e-3);
        EXPECT_NEAR(seen.y, k.design.y, 1e-3);
        EXPECT_EQ(seenView, k.view);
    }
}

}  // namespace

// The Back key: delivered to the layers on screen whose keypad is enabled, in the order
// they enabled it, and safe against layers leaving or joining during a delivery.

#include <functional>

#include "InputTestFixture.h"
#include "engine/nodes/Layer.h"

using engine::makeRef;
using engine::RefPtr;
using inputtest::Journal;

namespace {

class BackLayer : public engine::Layer {
public:
    static RefPtr<BackLayer> create(std::string name, Journal& journal, bool keypad = true) {
        auto layer = makeRef<BackLayer>(std::move(name), journal);
        if (!layer->init()) return nullptr;
        layer->setKeypadEnabled(keypad);
        return layer;
    }
    ~BackLayer() override { if (destroyed) *destroyed = true; }

    void keyBackClicked() override {
        journal_.add(name_, "back");
        if (onBack) onBack();
    }
    void keyMenuClicked() override { journal_.add(name_, "menu"); }

    std::function<void()> onBack;
    bool* destroyed = nullptr;

private:
    std::string name_;
    Journal& journal_;

protected:
    friend struct engine::RefFactory;
    BackLayer(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
};

class BackKey : public inputtest::InputTest {
protected:
    Journal journal;
    using Lines = std::vector<std::string>;
};

TEST_F(BackKey, ReachesOnlyLayersOnScreenWithTheKeypadEnabled) {
    auto first = BackLayer::create("first", journal);
    auto quiet = BackLayer::create("quiet", journal, false);
    auto offScreen = BackLayer::create("offscreen", journal);
    auto second = BackLayer::create("second", journal);
    scene()->addChild(first);
    scene()->addChild(quiet);
    scene()->addChild(second);
    keypad()->dispatchBackClicked();
    EXPECT_EQ(journal.lines, (Lines{"first:back", "second:back"}));

    journal.lines.clear();
    first->setKeypadEnabled(false);
    quiet->setKeypadEnabled(true);
    second->removeFromParent();
    keypad()->dispatchBackClicked();
    EXPECT_EQ(journal.lines, (Lines{"quiet:back"}));
}

TEST_F(BackKey, LayersLeavingDuringADeliveryAreSafeAndNotCalledAfterLeaving) {
    bool selfGone = false, selfGoneInside = true, otherGone = false;
    auto self = BackLayer::create("self", journal);
    auto other = BackLayer::create("other", journal);
    self->destroyed = &selfGone;
    other->destroyed = &otherGone;
    scene()->addChild(self);
    scene()->addChild(other);
    BackLayer* raw = self.get();
    self = nullptr;
    other = nullptr;  // the scene and the dispatcher are the only holders now
    raw->onBack = [&] {
        scene()->removeAllChildren();  // the screen closes itself and the layer after it
        selfGoneInside = selfGone;
    };
    keypad()->dispatchBackClicked();
    EXPECT_EQ(journal.lines, (Lines{"self:back"}));
    EXPECT_FALSE(selfGoneInside);
    EXPECT_TRUE(selfGone);
    EXPECT_TRUE(otherGone);
}

TEST_F(BackKey, LayerJoiningDuringADeliveryGetsTheNextKeyAndNestedDeliveriesStayConsistent) {
    auto opener = BackLayer::create("opener", journal);
    auto victim = BackLayer::create("victim", journal);
    auto last = BackLayer::create("last", journal);
    RefPtr<BackLayer> dialog;
    scene()->addChild(opener);
    scene()->addChild(victim);
    scene()->addChild(last);
    opener->onBack = [&] {
        if (dialog) return;
        dialog = BackLayer::create("dialog", journal);
        scene()->addChild(dialog);
        victim->removeFromParent();
        keypad()->dispatchMenuClicked();  // a delivery from inside a delivery
    };
    keypad()->dispatchBackClicked();
    // The dialog joined before the inner delivery began, so it hears that one but not the outer.
    EXPECT_EQ(journal.lines, (Lines{"opener:back", "opener:menu", "last:menu", "dialog:menu", "last:back"}));

    journal.lines.clear();
    keypad()->dispatchBackClicked();
    EXPECT_EQ(journal.lines, (Lines{"opener:back", "last:back", "dialog:back"}));
}

// Leaving and joining again within one delivery is a join: not called by that key, and last
// in the order from the next key on.
TEST_F(BackKey, LayerThatLeavesAndRejoinsDuringADeliveryCountsAsJoining) {
    auto mover = BackLayer::create("mover", journal);
    auto moved = BackLayer::create("moved", journal);
    auto last = BackLayer::create("last", journal);
    auto holder = engine::Node::create();
    scene()->addChild(mover);
    scene()->addChild(moved);
    scene()->addChild(last);
    scene()->addChild(holder);
    mover->onBack = [&] {
        if (moved->getParent() != scene()) return;
        moved->removeFromParent(false);
        holder->addChild(moved);  // the same layer, on screen again under another parent
    };
    keypad()->dispatchBackClicked();
    EXPECT_EQ(journal.lines, (Lines{"mover:back", "last:back"}));

    journal.lines.clear();
    keypad()->dispatchBackClicked();
    EXPECT_EQ(journal.lines, (Lines{"mover:back", "last:back", "moved:back"}));
}

}  // namespace

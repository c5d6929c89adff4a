// Named notifications: delivery by name and sender, and changes made from inside a post.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/nodes/Node.h"
#include "support/CountingNode.h"

using engine::NotificationCenter;
using engine::Ref;

namespace {

class Notifications : public ::testing::Test {
protected:
    void SetUp() override { NotificationCenter::resetInstance(); }
    void TearDown() override { NotificationCenter::resetInstance(); }
    static NotificationCenter& center() { return *NotificationCenter::getInstance(); }

    // Registers `observer` under `name`, journalling "who" and the object it received.
    void observe(Ref* observer, const std::string& who, const std::string& name, Ref* sender = nullptr) {
        center().addObserver(observer, [this, who](Ref* object) { calls.push_back({who, object}); }, name, sender);
    }

    struct Call {
        std::string who;
        Ref* object;
        bool operator==(const Call& o) const { return who == o.who && object == o.object; }
    };
    std::vector<Call> calls;
    const engine::RefPtr<engine::Node> nodes[3] = {engine::Node::create(), engine::Node::create(), engine::Node::create()};
    engine::Node* const a = nodes[0].get();
    engine::Node* const b = nodes[1].get();
    engine::Node* const c = nodes[2].get();
};

TEST_F(Notifications, PostReachesTheObserversOfThatNameWithTheObjectInRegistrationOrder) {
    observe(a, "a", "event_come_to_foreground");
    observe(b, "b", "other");
    observe(c, "c", "event_come_to_foreground");
    observe(a, "a-again", "event_come_to_foreground");  // same observer and name: ignored
    center().postNotification("event_come_to_foreground", b);
    EXPECT_EQ(calls, (std::vector<Call>{{"a", b}, {"c", b}}));
    EXPECT_TRUE(center().hasObserver(a, "event_come_to_foreground"));
    EXPECT_FALSE(center().hasObserver(b, "event_come_to_foreground"));
}

TEST_F(Notifications, AnObserverForOneSenderHearsThatSenderAndPostsWithoutObject) {
    observe(a, "a", "n", b);
    struct Case { Ref* object; size_t heard; };
    for (Case k : {Case{b, 1}, Case{c, 0}, Case{nullptr, 1}}) {
        calls.clear();
        center().postNotification("n", k.object);
        EXPECT_EQ(calls.size(), k.heard);
    }
}

TEST_F(Notifications, RemovalStopsDeliveryByNameOrForEveryName) {
    observe(a, "a1", "one");
    observe(a, "a2", "two");
    observe(b, "b", "one");
    center().removeObserver(a, "one");
    center().postNotification("one");
    center().postNotification("two");
    EXPECT_EQ(calls, (std::vector<Call>{{"b", nullptr}, {"a2", nullptr}}));

    calls.clear();
    observe(a, "a1", "one");
    EXPECT_EQ(center().removeAllObservers(a), 2);
    EXPECT_EQ(center().removeAllObservers(a), 0);
    center().postNotification("one");
    center().postNotification("two");
    EXPECT_EQ(calls, (std::vector<Call>{{"b", nullptr}}));
}

TEST_F(Notifications, ObserversMayRemoveThemselvesOrOthersAndAddNewOnesDuringAPost) {
    center().addObserver(a, [&](Ref*) {
        calls.push_back({"a", nullptr});
        center().removeAllObservers(a);      // itself
        center().removeObserver(b, "n");     // one not yet called in this post
        observe(c, "c", "n");                // joins from the next post on
    }, "n");
    observe(b, "b", "n");
    center().postNotification("n");
    EXPECT_EQ(calls, (std::vector<Call>{{"a", nullptr}}));

    calls.clear();
    center().postNotification("n");
    EXPECT_EQ(calls, (std::vector<Call>{{"c", nullptr}}));
}

// A screen that leaves inside its own callback (unregistering, then dropping off its parent,
// which held the last reference) is freed only once the callback has returned.
TEST_F(Notifications, AnObserverThatRemovesItselfFromTheTreeLivesUntilItsCallbackReturns) {
    const int before = CountingNode::live();
    engine::RefPtr<engine::Node> parent = engine::Node::create();
    CountingNode* observer = nullptr;
    {
        auto node = CountingNode::create();
        observer = node.get();
        parent->addChild(node);
    }
    int aliveAfterLeaving = 0;
    center().addObserver(observer, [&](Ref*) {
        center().removeAllObservers(observer);
        observer->removeFromParent(true);
        aliveAfterLeaving = CountingNode::live() - before;
        observer->setTag(7);  // still its own memory
    }, "n");
    center().postNotification("n");
    EXPECT_EQ(aliveAfterLeaving, 1);
    EXPECT_EQ(CountingNode::live(), before);
}

}  // namespace

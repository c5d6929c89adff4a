// The circling action: radius and start angle from where the node stands, clockwise turns.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/nodes/Node.h"
#include "screens/MyRoundBy.h"
#include "support/GameTestFixture.h"

using engine::Vec2;

class MyRoundByTest : public GameTestFixture {};

TEST_F(MyRoundByTest, TurnsClockwiseAroundTheCentreAtTheDistanceOfItsStart) {
    struct Case {
        const char* name;
        Vec2 start;
        float angle;
        struct At {
            float t;
            Vec2 position;
        } at[4];
    };
    const Vec2 centre{425, 175};
    // From the right of the centre two turns in the whole time: half a turn by t = 0.25, back
    // at the start by t = 0.5, and a quarter turn (t = 0.125) puts it below the centre.
    const Case cases[] = {
        {"two turns from the right", {480, 175}, 720, {{0, {480, 175}}, {0.125f, {425, 120}}, {0.25f, {370, 175}}, {0.5f, {480, 175}}}},
        {"two turns from above", {425, 205}, 720, {{0, {425, 205}}, {0.125f, {455, 175}}, {0.25f, {425, 145}}, {0.5f, {425, 205}}}},
        {"one turn from the lower left", {395, 145}, 360, {{0, {395, 145}}, {0.25f, {395, 205}}, {0.5f, {455, 205}}, {1, {395, 145}}}},
        {"a negative angle turns the other way", {480, 175}, -360, {{0, {480, 175}}, {0.25f, {425, 230}}, {0.5f, {370, 175}}, {0.75f, {425, 120}}}},
    };
    for (const Case& c : cases) {
        engine::RefPtr<engine::Node> node = engine::Node::create();
        node->setPosition(c.start);
        engine::RefPtr<MyRoundBy> round = MyRoundBy::create(centre, 1.f, c.angle, 2.f);
        round->startWithTarget(node.get());
        const Vec2 offset = c.start - centre;
        EXPECT_NEAR(round->getRadius(), std::hypot(offset.x, offset.y), 1e-4) << c.name << ": radius from the start";
        for (const Case::At& at : c.at) {
            round->update(at.t);
            EXPECT_NEAR(node->getPositionX(), at.position.x, 1e-3) << c.name << " at t = " << at.t;
            EXPECT_NEAR(node->getPositionY(), at.position.y, 1e-3) << c.name << " at t = " << at.t;
        }
    }
}

TEST_F(MyRoundByTest, RunsItsDurationOnARunningNode) {
    engine::RefPtr<engine::Node> node = engine::Node::create();
    scene()->addChild(node);
    node->setPosition(480, 175);
    node->runAction(MyRoundBy::create({425, 175}, 1.f, 720, 2.f));
    advance(0.5f);  // a quarter of the time: half a turn
    EXPECT_NEAR(node->getPositionX(), 370, 0.5);
    EXPECT_NEAR(node->getPositionY(), 175, 0.5);
    advance(1.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 480, 1e-3) << "two whole turns end at the start";
    EXPECT_NEAR(node->getPositionY(), 175, 1e-3);
}

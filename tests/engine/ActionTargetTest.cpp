// Actions on a target that is not a node: an ActionManager of its own drives them through
// ActionTarget alone, with no director and no scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/FrameTarget.h"
#include "engine/base/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/SpriteFrame.h"
#include "engine/graphics/Texture.h"

using namespace engine;

namespace {

// Plain values behind the interface, and the frames shown when it also shows frames.
class PlainTarget : public ActionTarget, public FrameTarget {
public:
    [[nodiscard]] Vec2 getPosition() const override { return position; }
    void setPosition(Vec2 p) override { position = p; }
    [[nodiscard]] float getScaleX() const override { return scaleX; }
    [[nodiscard]] float getScaleY() const override { return scaleY; }
    void setScale(float x, float y) override { scaleX = x; scaleY = y; }
    [[nodiscard]] float getRotation() const override { return rotation; }
    void setRotation(float degrees) override { rotation = degrees; }
    [[nodiscard]] Color3B getColor() const override { return color; }
    void setColor(Color3B c) override { color = c; }
    [[nodiscard]] uint8_t getOpacity() const override { return opacity; }
    void setOpacity(uint8_t o) override { opacity = o; }
    [[nodiscard]] bool isVisible() const override { return visible; }
    void setVisible(bool v) override { visible = v; }
    [[nodiscard]] RefPtr<SpriteFrame> displayFrame() const override { return shown; }
    void setDisplayFrame(const RefPtr<SpriteFrame>& frame) override { shown = frame; }

    Vec2 position;
    float scaleX = 1.f, scaleY = 1.f, rotation = 0.f;
    Color3B color{255, 255, 255};
    uint8_t opacity = 255;
    bool visible = true;
    RefPtr<SpriteFrame> shown;

protected:
    friend struct engine::RefFactory;
    PlainTarget() = default;
};

RefPtr<SpriteFrame> onePixelFrame() {
    Image image;
    image.initWithPixels(1, 1, {0, 0, 0, 255});
    return SpriteFrame::createWithTexture(Texture::createWithImage(std::move(image)), {0, 0, 1, 1});
}

TEST(ActionTargetTest, PropertyActionsDriveAPlainTargetHalfWayAndToTheEnd) {
    ActionManager manager;
    auto target = makeRef<PlainTarget>();
    int calls = 0;
    manager.addAction(Spawn::create({MoveTo::create(1, {100, 50}), ScaleTo::create(1, 3), RotateTo::create(1, 90),
                                     FadeTo::create(1, 55), TintTo::create(1, 55, 155, 255),
                                     Sequence::create({DelayTime::create(1), CallFunc::create([&] { ++calls; })})}),
                      target.get(), false);
    manager.update(0.5f);
    EXPECT_FLOAT_EQ(target->position.x, 50.f);
    EXPECT_FLOAT_EQ(target->scaleX, 2.f);
    EXPECT_FLOAT_EQ(target->rotation, 45.f);
    EXPECT_NEAR(target->opacity, 155, 1);
    EXPECT_NEAR(target->color.r, 155, 1);
    EXPECT_EQ(calls, 0);
    manager.update(0.5f);
    EXPECT_EQ(target->position, (Vec2{100, 50}));
    EXPECT_FLOAT_EQ(target->scaleY, 3.f);
    EXPECT_FLOAT_EQ(target->rotation, 90.f);
    EXPECT_EQ(target->opacity, 55);
    EXPECT_EQ(target->color.g, 155);
    EXPECT_EQ(calls, 1);
    manager.update(0.1f);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(target.get()), 0u);
}

TEST(ActionTargetTest, BlinkAndAnimateRestoreWhatTheyFoundWhenStopped) {
    ActionManager manager;
    auto target = makeRef<PlainTarget>();
    const RefPtr<SpriteFrame> original = onePixelFrame();
    target->shown = original;
    auto animation = Animation::create({onePixelFrame(), onePixelFrame()}, 0.5f);
    animation->setRestoreOriginalFrame(true);
    auto blink = Blink::create(1, 2);
    manager.addAction(blink, target.get(), false);
    manager.addAction(Animate::create(animation), target.get(), false);
    manager.update(0.1f);
    EXPECT_FALSE(target->visible);
    EXPECT_EQ(target->shown, animation->getFrames()[0]);
    manager.update(0.5f);
    EXPECT_EQ(target->shown, animation->getFrames()[1]);
    manager.removeAllActionsFromTarget(target.get());
    manager.update(0.f);
    EXPECT_TRUE(target->visible);
    EXPECT_EQ(target->shown, original);
}

TEST(ActionTargetTest, ProgressOnATargetWithoutAPercentageChangesNothingAndSaysSo) {
    std::vector<std::string> lines;
    const LogSink previous = setLogSink([&](const std::string& line) { lines.push_back(line); });
    ActionManager manager;
    auto target = makeRef<PlainTarget>();
    manager.addAction(ProgressTo::create(1, 50), target.get(), false);
    manager.update(1.f);
    setLogSink(previous);
    EXPECT_EQ(target->position, (Vec2{0, 0}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ProgressTo: the target shows no percentage"), std::string::npos);
}

}  // namespace

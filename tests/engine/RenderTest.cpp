// The software renderer draws the scene graph: transforms, tint, opacity, blending,
// sub-rectangles, mirroring, draw order and the show-all viewport, checked at chosen pixels.

#include <cmath>
#include <limits>

#include "support/TempPath.h"
#include "RenderTestSupport.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

class RenderTest : public RenderFixture {
protected:
    RefPtr<Sprite> addSprite(const RefPtr<Texture>& texture, Vec2 position, int z = 0) {
        RefPtr<Sprite> sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(position);
        scene()->addChild(sprite, z);
        return sprite;
    }
};

// A node that fills its content rectangle with one colour.
class ColorBox : public Node {
public:
    void draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) override {
        canvas.fillRect({0, 0, getContentSize().width, getContentSize().height}, transform, color_, opacity);
    }

private:
    Color4B color_;

protected:
    friend struct engine::RefFactory;
    explicit ColorBox(Color4B color) : color_(color) {}
};

TEST_F(RenderTest, SpriteCoversItsBoxAroundTheAnchorAndNothingElse) {
    addSprite(solidTexture(20, 10, kRed), {100, 100});
    const Image image = frame();
    EXPECT_TRUE(near(at(image, 100, 100), kRed));
    EXPECT_TRUE(near(at(image, 90.5f, 95.5f), kRed));    // lower-left corner pixel
    EXPECT_TRUE(near(at(image, 109.5f, 104.5f), kRed));  // upper-right corner pixel
    EXPECT_TRUE(near(at(image, 111, 100), kBlack));
    EXPECT_TRUE(near(at(image, 100, 106), kBlack));
    EXPECT_TRUE(near(at(image, 89, 100), kBlack));
}

TEST_F(RenderTest, PictureKeepsItsOrientationTurnsClockwiseAndScales) {
    struct Case {
        const char* what;
        float rotation, scale;
        bool flipX;
        Vec2 probe;  // offset from the centre that must show the red (top-left) quadrant
    };
    const Case cases[] = {
        {"upright", 0, 1, false, {-10, 10}},
        {"turned 90 degrees clockwise: top-left goes top-right", 90, 1, false, {10, 10}},
        {"turned 180 degrees", 180, 1, false, {10, -10}},
        {"mirrored: red shows top-right", 0, 1, true, {10, 10}},
        {"scaled twice: red reaches further", 0, 2, false, {-35, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene()->removeAllChildren();
        RefPtr<Sprite> sprite = addSprite(quadrantTexture(40), {400, 240});
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scale);
        sprite->setFlipX(c.flipX);
        const Image image = frame();
        EXPECT_TRUE(near(at(image, 400 + c.probe.x, 240 + c.probe.y), kRed));
        EXPECT_TRUE(near(at(image, 400 - c.probe.x, 240 - c.probe.y), kWhite));
    }
}

TEST_F(RenderTest, RotatedQuadStaysInsideItsCorners) {
    RefPtr<Sprite> sprite = addSprite(solidTexture(40, 40, kWhite), {400, 240});
    sprite->setRotation(45);
    const Image image = frame();
    const float halfDiagonal = 20 * std::sqrt(2.f);
    EXPECT_TRUE(near(at(image, 400, 240 + halfDiagonal - 2), kWhite));  // just inside the top corner
    EXPECT_TRUE(near(at(image, 400 + halfDiagonal - 2, 240), kWhite));
    EXPECT_TRUE(near(at(image, 400, 240 + halfDiagonal + 2), kBlack));
    EXPECT_TRUE(near(at(image, 400 + 18, 240 + 18), kBlack));  // the box's corner is cut off
}

TEST_F(RenderTest, TintMultipliesAndOpacityBlends) {
    for (TextureMaker make : kTextureKinds) {
        scene()->removeAllChildren();
        addSprite(make(100, 100, kRed), {200, 200});
        RefPtr<Sprite> tinted = addSprite(make(20, 20, kWhite), {100, 300});
        tinted->setColor({0, 128, 255});
        RefPtr<Sprite> half = addSprite(make(20, 20, kBlue), {200, 200});
        half->setOpacity(128);
        RefPtr<Sprite> turned = addSprite(make(20, 20, kWhite), {300, 300});
        turned->setRotation(20);
        turned->setColor({255, 0, 0});
        turned->setOpacity(128);
        const Image image = frame();
        EXPECT_TRUE(near(at(image, 100, 300), {0, 128, 255, 255}));
        EXPECT_TRUE(near(at(image, 200, 200), {127, 0, 128, 255}));  // half blue over red
        EXPECT_TRUE(near(at(image, 300, 300), {128, 0, 0, 255}));
    }
}

TEST_F(RenderTest, PictureAlphaBlendsAndAdditiveAdds) {
    for (TextureMaker make : kTextureKinds) {
        scene()->removeAllChildren();
        addSprite(make(200, 100, {100, 100, 100, 255}), {400, 240});
        addSprite(make(20, 20, {255, 255, 255, 64}), {350, 240});
        RefPtr<Sprite> glow = addSprite(make(20, 20, {100, 50, 0, 255}), {450, 240});
        glow->setBlendMode(BlendMode::Additive);
        RefPtr<Sprite> dimGlow = addSprite(make(20, 20, {100, 50, 0, 255}), {400, 280});
        dimGlow->setBlendMode(BlendMode::Additive);
        dimGlow->setOpacity(128);
        dimGlow->setRotation(10);
        const Image image = frame();
        EXPECT_TRUE(near(at(image, 350, 240), {139, 139, 139, 255}));  // 100 + (255 - 100) * 64 / 255
        EXPECT_TRUE(near(at(image, 450, 240), {200, 150, 100, 255}));
        EXPECT_TRUE(near(at(image, 400, 280), {150, 125, 100, 255}));
    }
}

TEST_F(RenderTest, TextureRectShowsOnlyThatPart) {
    RefPtr<Sprite> sprite = Sprite::createWithTexture(quadrantTexture(40), {0, 0, 20, 20});  // the red quadrant
    sprite->setPosition(400, 240);
    sprite->setScale(3);
    scene()->addChild(sprite);
    const Image image = frame();
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    for (Vec2 p : {Vec2{371, 211}, Vec2{429, 269}, Vec2{400, 240}, Vec2{371, 269}})
        EXPECT_TRUE(near(at(image, p.x, p.y), kRed)) << p.x << "," << p.y;
    for (Vec2 p : {Vec2{431, 240}, Vec2{400, 208}, Vec2{369, 240}, Vec2{400, 272}})
        EXPECT_TRUE(near(at(image, p.x, p.y), kBlack)) << p.x << "," << p.y;
}

TEST_F(RenderTest, RotatedTextureRectNeverShowsTheRestOfThePicture) {
    RefPtr<Sprite> sprite = Sprite::createWithTexture(quadrantTexture(40), {20, 20, 20, 20});  // the white quadrant
    sprite->setPosition(400, 240);
    sprite->setScale(4);
    sprite->setRotation(30);
    scene()->addChild(sprite);
    const Image image = frame();
    int white = 0;
    for (int y = 180; y < 300; ++y)
        for (int x = 340; x < 460; ++x) {
            const Color4B c = pixelAt(image, x, y);
            const bool isWhite = near(c, kWhite, 0), isBlack = near(c, kBlack, 0);
            ASSERT_TRUE(isWhite || isBlack) << "other quadrants leak in at " << x << "," << y;
            white += isWhite;
        }
    EXPECT_NEAR(white, 80 * 80, 80 * 4);
}

TEST_F(RenderTest, ChildrenDrawByZOrderNegativeBeforeTheParent) {
    RefPtr<Sprite> parent = addSprite(solidTexture(40, 40, kRed), {200, 200});
    RefPtr<Sprite> behind = Sprite::createWithTexture(solidTexture(60, 10, kGreen));
    behind->setPosition(20, 20);
    parent->addChild(behind, -1);
    RefPtr<Sprite> above = Sprite::createWithTexture(solidTexture(10, 60, kBlue));
    above->setPosition(20, 20);
    parent->addChild(above, 1);
    const Image image = frame();
    EXPECT_TRUE(near(at(image, 210, 200), kRed));    // the parent hides the child behind it
    EXPECT_TRUE(near(at(image, 225, 200), kGreen));  // where the parent is not
    EXPECT_TRUE(near(at(image, 200, 215), kBlue));
}

TEST_F(RenderTest, OpacityCascadesToChildren) {
    RefPtr<Sprite> parent = addSprite(solidTexture(10, 10, kWhite), {100, 100});
    parent->setOpacity(128);
    RefPtr<Sprite> child = Sprite::createWithTexture(solidTexture(10, 10, kWhite));
    child->setPosition(40, 5);
    parent->addChild(child);
    const Image image = frame();
    EXPECT_TRUE(near(at(image, 100, 100), {128, 128, 128, 255}));
    EXPECT_TRUE(near(at(image, 135, 100), {128, 128, 128, 255}));
}

TEST_F(RenderTest, FillRectFollowsTheNodeTransform) {
    auto box = makeRef<ColorBox>(Color4B{0, 255, 0, 128});
    box->setContentSize({100, 20});
    box->setAnchorPoint({0.5f, 0.5f});
    box->setPosition(400, 240);
    box->setRotation(90);
    scene()->addChild(box);
    const Image image = frame();
    EXPECT_TRUE(near(at(image, 400, 285), {0, 128, 0, 255}));
    EXPECT_TRUE(near(at(image, 440, 240), kBlack));
}

TEST_F(RenderTest, ShowAllLetterboxesAWiderWindow) {
    useWindow(1000, 480);  // 100 pixels of border on each side
    RefPtr<Sprite> sprite = Sprite::createWithTexture(solidTexture(1000, 480, kWhite));
    sprite->setPosition(400, 240);
    scene()->addChild(sprite);
    const Image image = frame();
    ASSERT_EQ(image.width(), 1000);
    EXPECT_TRUE(near(pixelAt(image, 99, 240), kBlack));
    EXPECT_TRUE(near(pixelAt(image, 100, 240), kWhite));
    EXPECT_TRUE(near(pixelAt(image, 899, 240), kWhite));
    EXPECT_TRUE(near(pixelAt(image, 900, 240), kBlack));
}

TEST_F(RenderTest, APlayLikeSceneDrawsEveryKindOfNode) {
    const Color4B grey{50, 50, 50, 255};
    addSprite(solidTexture(800, 480, grey), {400, 240}, -1);
    RefPtr<Sprite> note = addSprite(solidTexture(40, 40, kWhite), {150, 300});
    note->setRotation(30);
    note->setScale(1.5f);
    note->setColor({255, 128, 0});
    addSprite(solidTexture(40, 40, kWhite), {300, 300})->setOpacity(128);
    RefPtr<ProgressTimer> bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(200, 20, kWhite)));
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(50);
    bar->setPosition(400, 100);
    scene()->addChild(bar);
    RefPtr<LabelAtlas> digits = LabelAtlas::createWithTexture("123", quadrantTexture(20), 10, 10, "0123");
    digits->setPosition(600, 300);
    scene()->addChild(digits);
    RefPtr<Label> combo = Label::create("连击", "黑体", 30);
    combo->setPosition(600, 100);
    combo->setColor({255, 255, 0});
    scene()->addChild(combo);

    const Image image = frame();
    EXPECT_TRUE(near(at(image, 150, 300), {255, 128, 0, 255}));
    EXPECT_TRUE(near(at(image, 150 + 33, 300), {255, 128, 0, 255}));  // beyond 20: scaled
    EXPECT_TRUE(near(at(image, 150 + 28, 300 + 28), grey));            // the turned corner is elsewhere
    EXPECT_TRUE(near(at(image, 300, 300), {153, 153, 153, 255}));      // half white over grey
    EXPECT_TRUE(near(at(image, 310, 100), kWhite));
    EXPECT_TRUE(near(at(image, 395, 100), kWhite));
    EXPECT_TRUE(near(at(image, 405, 100), grey));  // past the bar's fill
    EXPECT_TRUE(near(at(image, 605, 305), kGreen));   // '1': top-right cell
    EXPECT_TRUE(near(at(image, 615, 305), kBlue));    // '2'
    EXPECT_TRUE(near(at(image, 625, 305), kWhite));   // '3'
    int yellow = 0;
    const Rect box = combo->boundingBox();
    for (float y = box.getMinY(); y < box.getMaxY(); ++y)
        for (float x = box.getMinX(); x < box.getMaxX(); ++x) {
            const Color4B c = at(image, x, y);
            yellow += c.r > 200 && c.g > 200 && c.b < 60;
        }
    EXPECT_GT(yellow, 50);
}

TEST_F(RenderTest, QuadsPastTheEdgesHugeOrDegenerateDrawOnlyWhatIsOnScreen) {
    struct Case {
        const char* what;
        Vec2 position;
        float scale, rotation;
        Vec2 probe;  // a design point that must be drawn (x < 0: none)
    };
    const Case cases[] = {
        {"half off the left edge", {0, 240}, 1, 0, {5, 240}},
        {"half off the top, turned", {400, 480}, 1, 33, {400, 475}},
        {"off the bottom-right corner", {800, 0}, 2, 10, {795, 5}},
        {"far bigger than the window", {400, 240}, 500, 0, {1, 1}},
        {"huge and turned", {400, 240}, 400, 45, {799, 479}},
        {"scaled to nothing", {400, 240}, 0, 0, {-1, -1}},
        {"entirely outside", {-500, -500}, 1, 20, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene()->removeAllChildren();
        RefPtr<Sprite> sprite = addSprite(solidTexture(20, 20, kWhite), c.position);
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        const Image image = frame();
        if (c.probe.x >= 0) EXPECT_TRUE(near(at(image, c.probe.x, c.probe.y), kWhite));
        else EXPECT_TRUE(near(at(image, 400, 240), kBlack));
    }
    scene()->removeAllChildren();
    RefPtr<Sprite> broken = addSprite(solidTexture(20, 20, kWhite), {400, 240});
    broken->setScale(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(near(at(frame(), 400, 240), kBlack));
    broken->setScale(1);
    broken->setPosition(std::numeric_limits<float>::quiet_NaN(), 240);
    EXPECT_TRUE(near(at(frame(), 400, 240), kBlack));
}

TEST_F(RenderTest, ScreenshotIsAReadablePng) {
    addSprite(solidTexture(10, 10, kGreen), {5, 475});
    frame();
    const std::string path = uniqueTempPath("render-test-shot.png");
    ASSERT_TRUE(renderer->saveScreenshot(path));
    Image saved;
    ASSERT_TRUE(saved.initWithFile(path, ImageFormat::Png));
    EXPECT_EQ(saved.width(), 800);
    EXPECT_TRUE(near(pixelAt(saved, 2, 2), kGreen));
    EXPECT_TRUE(near(pixelAt(saved, 12, 2), kBlack));
}

}  // namespace

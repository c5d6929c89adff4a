// Atlas labels: cells of one picture chosen by first character or by a character map.

#include "support/TempPath.h"
#include "RenderTestSupport.h"
#include "engine/nodes/LabelAtlas.h"

using namespace engine;
using namespace rendertest;

namespace {

constexpr int kCell = 10;
const Color4B kCellColors[] = {kRed, kGreen, kBlue, kWhite, {255, 255, 0, 255}, {0, 255, 255, 255}};

// Six cells of one colour each, three per row: cells 0-2 on top, 3-5 below.
RefPtr<Texture> atlasPicture() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 2 * kCell; ++y)
        for (int x = 0; x < 3 * kCell; ++x) {
            const Color4B c = kCellColors[(y / kCell) * 3 + x / kCell];
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    Image image;
    image.initWithPixels(3 * kCell, 2 * kCell, std::move(rgba));
    return Texture::createWithImage(std::move(image), "atlas-test.png");
}

class LabelAtlasTest : public RenderFixture {
protected:
    // The colour drawn in the middle of character `index` of a label placed at (100, 100).
    Color4B cellColor(const Image& image, int index) const {
        return at(image, 100 + index * kCell + kCell / 2.f, 100 + kCell / 2.f);
    }
    RefPtr<LabelAtlas> place(const RefPtr<LabelAtlas>& label) {
        label->setPosition(100, 100);
        scene()->addChild(label);
        return label;
    }
};

TEST_F(LabelAtlasTest, Text123ShowsCellsOneToThreeAtItsOrigin) {
    RefPtr<LabelAtlas> label = place(LabelAtlas::createWithTexture("123", atlasPicture(), kCell, kCell, "012345"));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(label->getContentSize(), Size(3 * kCell, kCell));
    const Image image = frame();
    EXPECT_TRUE(near(cellColor(image, 0), kCellColors[1]));
    EXPECT_TRUE(near(cellColor(image, 1), kCellColors[2]));
    EXPECT_TRUE(near(cellColor(image, 2), kCellColors[3]));  // the first cell of the second row
    EXPECT_TRUE(near(cellColor(image, 3), kBlack));
}

TEST_F(LabelAtlasTest, FirstCharacterFormPicksCellsByCode) {
    // The picture must be a loadable file for the by-name factories.
    const std::string path = uniqueTempPath("atlas-first-char.png");
    ASSERT_TRUE(atlasPicture()->image().saveToPng(path));
    RefPtr<LabelAtlas> label = place(LabelAtlas::create("1352", path, kCell, kCell, '1'));
    ASSERT_TRUE(label);
    const Image image = frame();
    EXPECT_TRUE(near(cellColor(image, 0), kCellColors[0]));
    EXPECT_TRUE(near(cellColor(image, 1), kCellColors[2]));
    EXPECT_TRUE(near(cellColor(image, 2), kCellColors[4]));
    EXPECT_TRUE(near(cellColor(image, 3), kCellColors[1]));
}

TEST_F(LabelAtlasTest, CharacterMapAndCharactersWithoutACell) {
    // ':' is the map's sixth entry; 'x' and '9' have no cell (the picture holds six).
    RefPtr<LabelAtlas> label = place(LabelAtlas::createWithTexture("0x:9", atlasPicture(), kCell, kCell, "01234:"));
    EXPECT_EQ(label->getContentSize(), Size(4 * kCell, kCell));
    const Image image = frame();
    EXPECT_TRUE(near(cellColor(image, 0), kCellColors[0]));
    EXPECT_TRUE(near(cellColor(image, 1), kBlack));
    EXPECT_TRUE(near(cellColor(image, 2), kCellColors[5]));
    EXPECT_TRUE(near(cellColor(image, 3), kBlack));
}

TEST_F(LabelAtlasTest, SetStringResizesAndTintApplies) {
    RefPtr<LabelAtlas> label = place(LabelAtlas::createWithTexture("3", atlasPicture(), kCell, kCell, "0123"));
    label->setString("33");
    label->setColor({255, 0, 0});
    EXPECT_EQ(label->getString(), "33");
    EXPECT_EQ(label->getContentSize(), Size(2 * kCell, kCell));
    const Image image = frame();
    EXPECT_TRUE(near(cellColor(image, 1), kRed));  // white cell tinted red
}

TEST_F(LabelAtlasTest, MissingPictureOrBadCellsGiveNoLabel) {
    EXPECT_EQ(LabelAtlas::create("1", "no-such-atlas.png", kCell, kCell, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::createWithTexture("1", atlasPicture(), 0, kCell, "01"), nullptr);
    EXPECT_TRUE(logContains("no-such-atlas.png"));
}

}  // namespace

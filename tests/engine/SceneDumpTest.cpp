// The scene-tree dump: what it says of each node must match the tree, in the coordinates
// touches are given in, so a test can find a node and tap it.

#include "engine/nodes/SceneDump.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/director/Director.h"
#include "engine/graphics/TextureCache.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Settings.h"
#include "support/EngineTestFixture.h"

using namespace engine;
using nlohmann::json;

namespace {

// A layer that takes touches one by one (a targeted handler) once it runs.
class TouchLayer : public Layer {
public:
    static RefPtr<TouchLayer> create() {
        RefPtr<TouchLayer> layer = makeRef<TouchLayer>();
        if (!layer->init()) return nullptr;
        layer->setTouchMode(TouchMode::OneByOne);
        layer->setTouchEnabled(true);
        return layer;
    }

protected:
    friend struct engine::RefFactory;
    TouchLayer() = default;
};

}  // namespace

class SceneDumpTest : public EngineTestFixture {
protected:
    void SetUp() override {
        EngineTestFixture::SetUp();
        Settings::instance().setResourcesDir(VONARO_TEST_RESOURCES);
    }
    void TearDown() override {
        TextureCache::instance().removeAllTextures();
        Settings::instance().reset();
        EngineTestFixture::TearDown();
    }
    json dump(const Node& root) {
        SceneDump::Options options;
        options.pictureRoot = Settings::instance().resourcesDir();
        options.touches = Director::getInstance()->getTouchDispatcher();
        return json::parse(SceneDump::toJson(root, options));
    }
};

TEST_F(SceneDumpTest, SpritesGiveTheirPictureRectangleAndWorldPlace) {
    RefPtr<Node> holder = Node::create();
    holder->setPosition(100, 50);
    holder->setScale(2.f);
    scene()->addChild(holder);
    RefPtr<Sprite> sprite = Sprite::create("bubble.png", {10, 20, 40, 30});
    ASSERT_TRUE(sprite);
    sprite->setPosition(30, 40);
    sprite->setRotation(90);
    sprite->setOpacity(128);
    sprite->setTag(7);
    holder->addChild(sprite, 5);

    const json node = dump(*holder)["children"][0];
    EXPECT_EQ(node["class"], "engine::Sprite");
    EXPECT_EQ(node["tag"], 7);
    EXPECT_EQ(node["picture"], "bubble.png");
    EXPECT_EQ(node["textureRect"], json::parse("[10,20,40,30]"));
    EXPECT_EQ(node["position"], json::parse("[30,40]"));
    EXPECT_EQ(node["world"], json::parse("[160,130]")) << "the anchor, through the parent's place and scale";
    // 40 x 30 turned a quarter and doubled: 60 wide, 80 high around the anchor.
    const json box = node["box"];
    EXPECT_NEAR(box[0].get<float>(), 130, 1e-3);
    EXPECT_NEAR(box[1].get<float>(), 90, 1e-3);
    EXPECT_NEAR(box[2].get<float>(), 60, 1e-3);
    EXPECT_NEAR(box[3].get<float>(), 80, 1e-3);
    EXPECT_EQ(node["scale"], json::parse("[1,1]"));
    EXPECT_EQ(node["rotation"], 90);
    EXPECT_EQ(node["z"], 5);
    EXPECT_EQ(node["opacity"], 128);
    EXPECT_EQ(node["visible"], true);
    EXPECT_EQ(node["touch"], false);
    EXPECT_EQ(node["children"], json::array());
}

TEST_F(SceneDumpTest, LabelsGiveTheirTextAndNoPicture) {
    RefPtr<Label> label = Label::create("\xE5\x88\x86\xE6\x95\xB0 \"1\"\n", "\xE9\xBB\x91\xE4\xBD\x93", 20);
    RefPtr<LabelAtlas> digits = LabelAtlas::create("0123", "score_numbers.png", 20, 26, '0');
    ASSERT_TRUE(label && digits);
    scene()->addChild(label);
    scene()->addChild(digits);
    const json children = dump(*scene())["children"];
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]["class"], "engine::Label");
    EXPECT_EQ(children[0]["text"], "\xE5\x88\x86\xE6\x95\xB0 \"1\"\n");
    EXPECT_FALSE(children[0].contains("picture"));
    EXPECT_EQ(children[1]["class"], "engine::LabelAtlas");
    EXPECT_EQ(children[1]["text"], "0123");
    EXPECT_EQ(children[1]["picture"], "score_numbers.png");
}

TEST_F(SceneDumpTest, ChildrenComeInDrawingOrderWithVisibilityAndTouchRegistration) {
    RefPtr<TouchLayer> layer = TouchLayer::create();
    RefPtr<Node> hidden = Node::create();
    RefPtr<Node> inner = Node::create();
    RefPtr<Node> top = Node::create();
    hidden->setVisible(false);
    hidden->addChild(inner);
    top->setTag(3);
    scene()->addChild(top, 10);
    scene()->addChild(hidden, -1);
    scene()->addChild(layer, 0);
    frames(1);

    const json children = dump(*scene())["children"];
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]["z"], -1);
    EXPECT_EQ(children[0]["visible"], false);
    EXPECT_EQ(children[0]["children"][0]["visible"], true);
    EXPECT_EQ(children[0]["children"][0]["shown"], false) << "under a hidden parent";
    EXPECT_EQ(children[1]["touch"], true);
    EXPECT_EQ(children[1]["touchKind"], "targeted");
    EXPECT_EQ(children[2]["tag"], 3);

    layer->setTouchMode(TouchMode::AllAtOnce);
    EXPECT_EQ(dump(*scene())["children"][1]["touchKind"], "standard");
    layer->setTouchEnabled(false);
    EXPECT_EQ(dump(*scene())["children"][1]["touch"], false);
}

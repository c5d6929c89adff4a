// Bringing drawing back after a lost graphics context: device copies renewed, pictures read
// again from their files, the foreground notification posted.

#include "support/TempPath.h"
#include "RenderTestSupport.h"
#include "engine/core/NotificationCenter.h"
#include "engine/graphics/TextureCache.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GraphicsContext.h"

using namespace engine;
using namespace rendertest;

namespace {

class RenderRestoreTest : public RenderFixture {
protected:
    void TearDown() override {
        NotificationCenter::resetInstance();
        TextureCache::instance().removeAllTextures();
        RenderFixture::TearDown();
    }
    static void writePicture(const std::string& path, Color4B color) {
        ASSERT_TRUE(solidTexture(8, 8, color)->image().saveToPng(path));
    }
};

TEST_F(RenderRestoreTest, PicturesAreReadAgainAndTheForegroundIsAnnounced) {
    const std::string path = uniqueTempPath("restore-test.png");
    writePicture(path, kRed);
    RefPtr<Sprite> fromFile = Sprite::create(path);
    ASSERT_TRUE(fromFile);
    fromFile->setPosition(100, 100);
    scene()->addChild(fromFile);
    RefPtr<Texture> inMemory = solidTexture(8, 8, kGreen);
    RefPtr<Sprite> made = Sprite::createWithTexture(inMemory);
    made->setPosition(200, 100);
    scene()->addChild(made);
    EXPECT_TRUE(near(at(frame(), 100, 100), kRed));
    const uint64_t before = renderer->generation();
    EXPECT_EQ(fromFile->getTexture()->deviceCopy().generation, before);

    RefPtr<Node> observer = Node::create();
    int posts = 0;
    Ref* object = observer.get();
    NotificationCenter::getInstance()->addObserver(observer.get(), [&](Ref* o) { ++posts, object = o; },
                                                   "event_come_to_foreground");
    writePicture(path, kBlue);  // the file changed while the context was gone
    restoreGraphicsContext();

    EXPECT_NE(renderer->generation(), before);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(object, nullptr);
    const Image image = frame();
    EXPECT_TRUE(near(at(image, 100, 100), kBlue));
    EXPECT_TRUE(near(at(image, 200, 100), kGreen));  // made in memory: its pixels stay
    EXPECT_EQ(inMemory->deviceCopy().generation, renderer->generation());
    EXPECT_EQ(fromFile->getTexture()->deviceCopy().generation, renderer->generation());
}

TEST_F(RenderRestoreTest, WorksWithoutARenderer) {
    Director::getInstance()->setRenderer(nullptr);
    int posts = 0;
    RefPtr<Node> observer = Node::create();
    NotificationCenter::getInstance()->addObserver(observer.get(), [&](Ref*) { ++posts; }, kComeToForegroundNotification);
    restoreGraphicsContext();
    EXPECT_EQ(posts, 1);
}

}  // namespace

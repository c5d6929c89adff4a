// Sprites from picture files: size from the real picture, sub-rectangles, and bad input
// (missing or undecodable pictures) giving a null sprite and a log line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "support/EngineTestFixture.h"
#include "engine/graphics/TextureCache.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Settings.h"

using namespace engine;

class SpriteTest : public EngineTestFixture {
protected:
    void SetUp() override {
        EngineTestFixture::SetUp();
        Settings::instance().setResourcesDir(VONARO_TEST_RESOURCES);
        dir_ = std::filesystem::temp_directory_path() / ("vonaro-sprite-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        TextureCache::instance().removeAllTextures();
        std::filesystem::remove_all(dir_);
        Settings::instance().reset();
        EngineTestFixture::TearDown();
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(SpriteTest, ContentSizeComesFromTheRealPicture) {
    auto sprite = Sprite::create("bubble.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(100, 100));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getTexture(), TextureCache::instance().addImage("bubble.png").get()) << "pictures are shared";
}

TEST_F(SpriteTest, SubRectangleGivesTheContentSize) {
    auto cell = Sprite::create("number.png", {24, 0, 24, 22});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->getContentSize(), Size(24, 22));
    EXPECT_EQ(cell->getTextureRect(), Rect(24, 0, 24, 22));
}

TEST_F(SpriteTest, BadPicturesGiveANullSpriteAndALogLine) {
    struct Case {
        const char* why;
        std::string path;
    };
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
    const Case cases[] = {
        {"missing", (dir_ / "no-such-picture.png").string()},
        {"not a picture", writeFile("text.png", "this is not a picture")},
        {"truncated PNG", writeFile("cut.png", png + std::string("\0\0\0\rIHDR\0\0", 10))},
        {"empty file", writeFile("empty.png", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(Sprite::create(c.path));
        EXPECT_TRUE(logContains(c.path)) << "the log line names the picture";
    }
}

TEST_F(SpriteTest, APictureThatFailedLoadsOnceItExists) {
    const std::string path = (dir_ / "later.png").string();
    EXPECT_FALSE(Sprite::create(path));
    std::filesystem::copy_file(std::string(VONARO_TEST_RESOURCES) + "/head.png", path);
    auto sprite = Sprite::create(path);
    ASSERT_TRUE(sprite) << "a failed load is not cached";
    EXPECT_EQ(sprite->getContentSize(), Size(64, 64));
}

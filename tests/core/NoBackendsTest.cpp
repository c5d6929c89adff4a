// The engine core alone, linked without any backend: no picture codec, no text rasteriser,
// none of their libraries in the process. Pictures are refused as damaged files are, with
// the file named; labels log once and draw nothing.

#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureCache.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"

namespace {

using engine::Director;

class NoBackends : public ::testing::Test {
protected:
    void SetUp() override {
        previousSink_ = engine::setLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        Director::resetInstance();
        engine::TextureCache::instance().removeAllTextures();
        engine::setLogSink(previousSink_);
    }

    [[nodiscard]] size_t linesContaining(const std::string& text) const {
        size_t count = 0;
        for (const std::string& line : log_) count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> log_;

private:
    engine::LogSink previousSink_;
};

int collectLibrary(dl_phdr_info* info, size_t, void* names) {
    static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name ? info->dlpi_name : "");
    return 0;
}

TEST_F(NoBackends, NoCodecTextWindowOrTransferLibraryIsLoaded) {
    std::vector<std::string> loaded;
    dl_iterate_phdr(collectLibrary, &loaded);
    ASSERT_FALSE(loaded.empty());
    for (const char* library : {"libpng", "libjpeg", "libSDL2", "libfontconfig", "libfreetype", "libcurl"})
        for (const std::string& name : loaded) EXPECT_EQ(name.find(library), std::string::npos) << name;
}

TEST_F(NoBackends, PicturesAreRefusedNamingTheMissingDecoder) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "no PNG decoder is installed"},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, "no JPEG decoder is installed"},
        {{'G', 'I', 'F', '8', '9', 'a'}, "unknown picture format"},
    };
    for (const Case& c : cases) {
        engine::Image image;
        std::string error;
        EXPECT_FALSE(image.initWithData(c.bytes.data(), c.bytes.size(), engine::ImageFormat::Auto, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_TRUE(image.empty());
        int width = 1, height = 1;
        EXPECT_FALSE(engine::Image::readInfo(c.bytes.data(), c.bytes.size(), width, height, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(width, 0);
    }
}

TEST_F(NoBackends, APictureFileIsRefusedWithItsNameAsADamagedOneIs) {
    const std::string path = std::string(VONARO_TEST_RESOURCES) + "/back.png";
    EXPECT_EQ(engine::Texture::createWithFile(path), nullptr);
    EXPECT_EQ(engine::Sprite::create(path), nullptr);
    EXPECT_GE(linesContaining("cannot load picture \"" + path + "\": no PNG decoder is installed"), 1u);
}

TEST_F(NoBackends, SavingAPngWritesNothingAndSaysWhy) {
    engine::Image image;
    image.initWithPixels(1, 1, {1, 2, 3, 255});
    EXPECT_FALSE(image.saveToPng(::testing::TempDir() + "/never.png"));
    EXPECT_EQ(linesContaining("no PNG encoder is installed"), 1u);
}

TEST_F(NoBackends, LabelsLogOnceAndDrawNothing) {
    Director::resetInstance();
    Director* director = Director::getInstance();
    director->setFrameSize(64, 32);
    director->setDesignResolutionSize(64, 32, engine::ResolutionPolicy::ShowAll);
    const auto renderer = engine::Renderer::createSoftware(64, 32);
    director->setRenderer(renderer.get());
    auto scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({0, 0, 0, 255}, 64, 32));
    auto first = engine::Label::create("WWWW", "", 24);
    auto second = engine::Label::create("MMMM", "黑体", 24);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setString("changed");
    for (const auto& label : {first, second}) {
        label->setPosition({32, 16});
        EXPECT_EQ(label->getContentSize().width, 0.f);
        scene->addChild(label);
    }
    director->runWithScene(scene);
    director->mainLoop(1.f / 60);
    const engine::Image frame = renderer->captureFrame();
    ASSERT_EQ(frame.pixels().size(), 64u * 32 * 4);
    for (size_t i = 0; i < frame.pixels().size(); i += 4)
        ASSERT_EQ(frame.pixels()[i] + frame.pixels()[i + 1] + frame.pixels()[i + 2], 0) << "pixel " << i / 4;
    director->setRenderer(nullptr);
    EXPECT_EQ(linesContaining("no text rasteriser is installed"), 1u);
}

}  // namespace

// Remote avatars: MyLazyImageView fetching from a local HTTP server (a PNG fitted into the
// 64-point box, a JPEG under a ".png" name, error pages, broken and oversized pictures,
// hostile cache keys, addresses past 199 bytes, two views of one address, a view removed before
// its answer) and MyHeadSprite claiming the touches on the picture it shows.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/graphics/Image.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "ui/MyHeadSprite.h"
#include "ui/MyLazyImageView.h"
#include "support/GameTestFixture.h"
#include "support/LocalHttpServer.h"
#include "ui/MyTouchableSprite.h"

using engine::RefPtr;
using testsupport::LocalHttpServer;
using testsupport::RecordedRequest;
using testsupport::Reply;

namespace fs = std::filesystem;

namespace {


std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of a PNG of `width` x `height` grey pixels.
std::string pngOf(int width, int height, const std::string& scratch) {
    engine::Image image;
    image.initWithPixels(width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4), 128));
    EXPECT_TRUE(image.saveToPng(scratch));
    return fileBytes(scratch);
}

// A handler that claims every touch: what lies behind an avatar.
class TouchCatcher : public MyTouchableSprite {
public:
    bool onTouchBegan(engine::Touch*) override {
        ++claimed;
        return true;
    }
    int claimed = 0;

protected:
    friend struct engine::RefFactory;
    TouchCatcher() = default;
};

}  // namespace

class RemoteImageTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        server = std::make_unique<LocalHttpServer>([this](const RecordedRequest& request) {
            std::unique_lock<std::mutex> lock(repliesMutex);
            released.wait(lock, [&] { return request.target != heldPath; });
            auto it = replies.find(request.target);
            return it != replies.end() ? it->second : Reply::answer(404, "<html>no such picture</html>");
        });
        png128x96 = pngOf(128, 96, cacheDir() + "scratch.png");
        jpeg16x8 = fileBytes(VONARO_SOURCE_DIR "/tests/engine/fixtures/red-blue.jpg");
        ASSERT_FALSE(jpeg16x8.empty());
    }
    void TearDown() override {
        release();
        engine::HttpClient::instance().shutdown();
        server.reset();
        GameTestFixture::TearDown();
    }

    // The server answers `reply` at `path`; returns the address of the picture.
    std::string serve(const std::string& path, Reply reply) {
        std::lock_guard<std::mutex> lock(repliesMutex);
        replies[path] = std::move(reply);
        return server->url(path);
    }

    // The answer at `path` waits until release(), so a test sees the view before its answer.
    void hold(const std::string& path) {
        std::lock_guard<std::mutex> lock(repliesMutex);
        heldPath = path;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(repliesMutex);
            heldPath.clear();
        }
        released.notify_all();
    }

    RefPtr<MyLazyImageView> viewOn(const std::string& address) {
        RefPtr<MyLazyImageView> view = MyLazyImageView::create(address, 3);
        EXPECT_TRUE(view);
        if (view) scene()->addChild(view);
        return view;
    }

    // Waits until every request sent has its answer, checks `count` are ready, then delivers
    // them in one frame.
    void deliver(size_t count) {
        engine::HttpClient::instance().waitUntilIdle();
        ASSERT_GE(engine::HttpClient::instance().readyResponseCount(), count) << "no answer came";
        frames(1);
    }

    static bool showsPlaceholder(const MyLazyImageView& view) {
        const engine::Sprite* content = view.getHead()->getContent();
        return content && content->getTexture() &&
               content->getTexture()->name().find(MyLazyImageView::kPlaceholder) != std::string::npos;
    }
    static engine::Size shownSize(const MyLazyImageView& view) { return view.getHead()->rect().size; }

    [[nodiscard]] std::string avatars() const { return cacheDir() + MyLazyImageView::kCacheFolder; }

    std::unique_ptr<LocalHttpServer> server;
    std::mutex repliesMutex;
    std::map<std::string, Reply> replies;
    std::condition_variable released;
    std::string heldPath;  // the answer that waits for release(), if any
    std::string png128x96;
    std::string jpeg16x8;
};

TEST_F(RemoteImageTest, APngIsCachedUnchangedAndShownFittedIntoTheBox) {
    const std::string address = serve("/head?uid=77", Reply::answer(200, png128x96));
    ASSERT_FALSE(fs::exists(avatars()));
    RefPtr<MyLazyImageView> view = viewOn(address);
    EXPECT_TRUE(showsPlaceholder(*view)) << "the placeholder shows at once";
    EXPECT_EQ(view->getPlaceholderSize(), engine::Size(64, 64));

    ASSERT_NO_FATAL_FAILURE(deliver(1));
    ASSERT_EQ(server->requestCount(), 1u);
    EXPECT_EQ(server->requests()[0].method, "GET");
    EXPECT_EQ(fileBytes(avatars() + "77.png"), png128x96) << "the body is written unchanged";
    EXPECT_FALSE(showsPlaceholder(*view));
    // Cut round for the avatar's frame: the middle 96 x 96, fitted into the box.
    EXPECT_EQ(view->getHead()->getContent()->getContentSize(), engine::Size(96, 96));
    EXPECT_EQ(shownSize(*view), engine::Size(64, 64));
    for (const char* line : {"onHttpRequestCompleted", "GET test3 completed", "response code: 200", "after png"})
        EXPECT_EQ(logCount(line), 1) << line;
    EXPECT_EQ(logCount("before png " + address), 1);
    EXPECT_EQ(logCount("before jpg"), 0);
}

TEST_F(RemoteImageTest, AJpegUnderAPngNameIsRenamedAndShown) {
    const std::string address = serve("/head?uid=88", Reply::answer(200, jpeg16x8));
    RefPtr<MyLazyImageView> view = viewOn(address);
    ASSERT_NO_FATAL_FAILURE(deliver(1));
    EXPECT_FALSE(fs::exists(avatars() + "88.png"));
    EXPECT_EQ(fileBytes(avatars() + "88.jpg"), jpeg16x8);
    EXPECT_FALSE(showsPlaceholder(*view));
    EXPECT_EQ(shownSize(*view), engine::Size(64, 64)) << "its middle 8 x 8, fitted";
    EXPECT_EQ(logCount("before jpg " + address), 1);
    EXPECT_EQ(logCount("after jpg"), 1);
}

TEST_F(RemoteImageTest, EveryFailedAnswerKeepsThePlaceholder) {
    struct Case {
        const char* what;
        std::string key;
        Reply reply;
        bool written;  // the body reaches the cache
    };
    const std::string oversized = pngOf(4097, 1, cacheDir() + "wide.png");
    const Case cases[] = {
        {"an error page", "404", Reply::answer(404, "<html>gone</html>"), false},
        {"a server error with a picture body", "500", Reply::answer(500, png128x96), false},
        {"a dropped connection", "drop", Reply::drop(), false},
        {"a truncated picture", "cut", Reply::answer(200, png128x96.substr(0, png128x96.size() / 2)), true},
        {"no picture at all", "text", Reply::answer(200, "hello"), true},
        {"a picture too large to decode", "wide", Reply::answer(200, oversized), true},
    };
    for (const Case& c : cases) {
        RefPtr<MyLazyImageView> view = viewOn(serve("/head?uid=" + c.key, c.reply));
        ASSERT_NO_FATAL_FAILURE(deliver(1)) << c.what;
        EXPECT_TRUE(showsPlaceholder(*view)) << c.what;
        EXPECT_EQ(shownSize(*view), engine::Size(64, 64)) << c.what;
        const bool written = fs::exists(avatars() + c.key + ".png") || fs::exists(avatars() + c.key + ".jpg");
        EXPECT_EQ(written, c.written) << c.what;
    }
    EXPECT_EQ(logCount("response failed"), 3);
    EXPECT_EQ(logCount("response code: 404"), 1);
}

TEST_F(RemoteImageTest, AddressesThatNameNoSafeCacheFileOrDoNotFitSendNothing) {
    const std::string good = serve("/head?uid=1", Reply::answer(200, png128x96));
    const std::string longest = good + "&pad=" + std::string(199 - good.size() - 7, 'p') + "=9";
    ASSERT_EQ(longest.size(), 199u);
    const std::string hostile[] = {
        server->url("/head?uid=../../x"),
        server->url("/head?uid=a/b"),
        server->url("/head?uid=.."),
        server->url("/head?uid="),
        server->url("/pictures/head.png"),  // no "=": the key would be the whole address
        longest + "0",                       // 200 bytes
    };
    std::vector<RefPtr<MyLazyImageView>> views;
    for (const std::string& address : hostile) views.push_back(viewOn(address));
    RefPtr<MyLazyImageView> fitting = viewOn(longest);
    RefPtr<MyLazyImageView> control = viewOn(good);

    ASSERT_NO_FATAL_FAILURE(deliver(2));
    EXPECT_EQ(server->requestCount(), 2u) << "only the fitting and the good address were fetched";
    for (size_t i = 0; i < views.size(); ++i) EXPECT_TRUE(showsPlaceholder(*views[i])) << hostile[i];
    EXPECT_FALSE(showsPlaceholder(*control));
    EXPECT_STREQ(fitting->getAddress(), longest.c_str());
    EXPECT_EQ(logCount("address of 200 bytes refused (at most 199)"), 1);
    EXPECT_EQ(logCount("names no safe cache file"), 5);

    std::vector<std::string> cached;
    for (const auto& entry : fs::recursive_directory_iterator(cacheDir()))
        cached.push_back(entry.path().lexically_relative(cacheDir()).string());
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, (std::vector<std::string>{"head_imgs", "head_imgs/1.png", "scratch.png"}));
}

TEST_F(RemoteImageTest, TwoViewsOfOneAddressBothFetchAndShowThePicture) {
    const std::string address = serve("/head?uid=5", Reply::answer(200, png128x96));
    RefPtr<MyLazyImageView> first = viewOn(address);
    RefPtr<MyLazyImageView> second = viewOn(address);
    ASSERT_NO_FATAL_FAILURE(deliver(2));
    EXPECT_EQ(server->requestCount(), 2u);
    EXPECT_EQ(shownSize(*first), engine::Size(64, 64));
    EXPECT_EQ(shownSize(*second), engine::Size(64, 64));
    EXPECT_EQ(fileBytes(avatars() + "5.png"), png128x96);
}

TEST_F(RemoteImageTest, AViewRemovedBeforeItsAnswerLivesUntilTheAnswerIsHandled) {
    const std::string address = serve("/head?uid=6", Reply::answer(200, png128x96));
    RefPtr<MyLazyImageView> view = viewOn(address);
    view->removeFromParent();
    EXPECT_EQ(view->referenceCount(), 2) << "the request holds the view";
    ASSERT_NO_FATAL_FAILURE(deliver(1));
    EXPECT_EQ(view->referenceCount(), 1) << "the request lets go once its answer is handled";
    EXPECT_EQ(shownSize(*view), engine::Size(64, 64));

    // A view nobody else holds goes with its answer (the sanitizer build checks it is freed).
    viewOn(serve("/head?uid=7", Reply::answer(200, png128x96)))->removeFromParent();
    ASSERT_NO_FATAL_FAILURE(deliver(1));
    EXPECT_EQ(logCount("after png"), 2);
}

TEST_F(RemoteImageTest, TheAvatarClaimsExactlyTheTouchesOnThePictureItShows) {
    RefPtr<TouchCatcher> behind = engine::makeRef<TouchCatcher>();
    ASSERT_TRUE(behind->init());
    scene()->addChild(behind);
    hold("/head?uid=8");
    RefPtr<MyLazyImageView> view = viewOn(serve("/head?uid=8", Reply::answer(200, png128x96)));
    view->setPosition(400, 240);
    frames(1);

    tap({430, 270});  // inside the 64 x 64 placeholder
    EXPECT_EQ(behind->claimed, 0);
    tap({440, 240});
    EXPECT_EQ(behind->claimed, 1);

    release();
    ASSERT_NO_FATAL_FAILURE(deliver(1));
    tap({430, 260});  // inside the shown 64 x 64 picture
    EXPECT_EQ(behind->claimed, 1);
    tap({400, 278});  // above it, though inside the picture's unscaled 96 x 96
    EXPECT_EQ(behind->claimed, 2);
}

TEST(MyHeadSpriteTest, AnyPictureIsFittedByItsLongerSide) {
    RefPtr<MyHeadSprite> head = MyHeadSprite::create("no-such-picture.png");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->getContent(), nullptr);
    EXPECT_EQ(head->rect(), engine::Rect(-32, -32, 64, 64));

    struct Case {
        int width, height;
        engine::Size shown;
    };
    for (const Case& c : {Case{128, 96, {64, 48}}, Case{20, 40, {32, 64}}, Case{64, 64, {64, 64}}}) {
        engine::Image image;
        image.initWithPixels(c.width, c.height, std::vector<uint8_t>(static_cast<size_t>(c.width * c.height * 4), 9));
        head->replaceContent(engine::Texture::createWithImage(std::move(image)));
        EXPECT_EQ(head->rect().size, c.shown) << c.width << "x" << c.height;
        EXPECT_EQ(head->getChildren().size(), 1u) << "the old content is removed";
    }
}

// Song files and avatar pictures served by the real server.

#include <fstream>
#include <sstream>

#include "ServerFixture.h"
#include "engine/graphics/Image.h"

namespace servertest {
namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using ResourceTest = ServerFixture;

TEST_F(ResourceTest, HeadGivesTheLengthAndRangesResumeADownload) {
    for (const std::string& path : {std::string(VONARO_TEST_RESOURCES) + "/songs/night_train.mp3",
                                   std::string(VONARO_SOURCE_DIR) + "/server/content/morning_trail.mp3",
                                   std::string(VONARO_SOURCE_DIR) + "/server/content/morning_trail.dat"}) {
        const std::string name = path.substr(path.rfind('/') + 1);
        const std::string bytes = fileBytes(path);
        ASSERT_GT(bytes.size(), 100u) << path;
        const std::string target = "/vonaro/resources/" + name;

        const Reply head = api().get(target, {}, true);
        EXPECT_EQ(head.status, 200) << name;
        EXPECT_EQ(head.contentLength, std::to_string(bytes.size())) << name;
        EXPECT_TRUE(head.body.empty()) << name;

        const Reply whole = api().get(target);
        EXPECT_EQ(whole.status, 200);
        EXPECT_TRUE(whole.body == bytes) << name << ": the whole file";

        // A download that stopped at 40 % asks for the rest.
        const size_t from = bytes.size() * 2 / 5;
        const Reply rest = api().get(target, {{"Range", "bytes=" + std::to_string(from) + "-"}});
        EXPECT_EQ(rest.status, 206) << name;
        EXPECT_EQ(rest.contentRange, "bytes " + std::to_string(from) + "-" + std::to_string(bytes.size() - 1) + "/" +
                                         std::to_string(bytes.size()));
        EXPECT_TRUE(bytes.substr(0, from) + rest.body == bytes) << name << ": the resumed file equals the original";

        const Reply middle = api().get(target, {{"Range", "bytes=10-19"}});
        EXPECT_EQ(middle.status, 206);
        EXPECT_EQ(middle.body, bytes.substr(10, 10));
    }
}

TEST_F(ResourceTest, NamesOutsideTheCatalogueAreNotFound) {
    for (const char* target : {"/vonaro/resources/..%2Fsongs.txt", "/vonaro/resources/..", "/vonaro/resources/.",
                               "/vonaro/resources/a/night_train.mp3", "/vonaro/resources/night%00train.mp3",
                               "/vonaro/resources/%2Fetc%2Fpasswd", "/vonaro/resources/songs.txt",
                               "/vonaro/resources/", "/vonaro/resources/vonaro.sqlite3", "/vonaro/resources/night_train.mp3%00"}) {
        const Reply reply = api().get(target);
        EXPECT_EQ(reply.status, 404) << target;
    }
}

TEST_F(ResourceTest, AvatarsArePngOrJpegPicturesOfSeveralSizes) {
    struct Expected {
        engine::ImageFormat format;
        int width;
        int height;
    };
    const std::vector<Expected> expected = {{engine::ImageFormat::Png, 128, 96},   {engine::ImageFormat::Jpeg, 128, 96},
                                            {engine::ImageFormat::Png, 64, 64},    {engine::ImageFormat::Jpeg, 96, 128},
                                            {engine::ImageFormat::Png, 200, 150},  {engine::ImageFormat::Jpeg, 80, 80}};
    std::vector<std::string> uids;
    for (size_t i = 0; i < expected.size(); ++i) uids.push_back(api().registerPlayer(static_cast<int>(6000 + i), "a"));
    for (size_t i = 0; i < expected.size(); ++i) {
        // The address the server hands out for the player, fetched as the game fetches it.
        const std::string address = userInfo(uids[i])[0][5];
        const std::string prefix = "http://127.0.0.1:" + std::to_string(server().port());
        ASSERT_EQ(address.compare(0, prefix.size(), prefix), 0) << address;
        ASSERT_EQ(address.substr(address.rfind('=') + 1), uids[i]);
        const Reply reply = api().get(address.substr(prefix.size()));
        ASSERT_EQ(reply.status, 200) << address;
        const auto* data = reinterpret_cast<const uint8_t*>(reply.body.data());
        engine::Image asPng;
        const bool png = asPng.initWithData(data, reply.body.size(), engine::ImageFormat::Png);
        EXPECT_EQ(png, expected[i].format == engine::ImageFormat::Png) << address;
        engine::Image image;
        ASSERT_TRUE(image.initWithData(data, reply.body.size(), expected[i].format)) << address;
        EXPECT_EQ(image.width(), expected[i].width) << address;
        EXPECT_EQ(image.height(), expected[i].height) << address;
    }
    EXPECT_EQ(api().get("/vonaro/avatar?id=999999").status, 404);
    EXPECT_EQ(api().get("/vonaro/avatar?id=x").status, 404);
    EXPECT_EQ(api().get("/vonaro/avatar").status, 404);
}

TEST_F(ResourceTest, HealthCheckAnswers) {
    const Reply reply = api().get("/healthz");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok\n");
}

}  // namespace
}  // namespace servertest

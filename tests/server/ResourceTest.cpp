// Song files and avatar pictures served by the real server.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "RawConnection.h"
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

namespace servertest {
namespace {

// A server of its own on a copy of the build's content folder, whose morning_trail.mp3 is
// replaced by `musicBytes` before the server starts.
class ContentCopyTest : public ::testing::Test {
protected:
    static constexpr const char* kMusic = "morning_trail.mp3";

    void startWith(const std::string& musicBytes) {
        std::filesystem::copy(VONARO_SERVER_CONTENT_DIR, content_.path(), std::filesystem::copy_options::recursive);
        std::ofstream(content_ / kMusic, std::ios::binary) << musicBytes;
        server_ = std::make_unique<ServerProcess>(data_.path(), std::vector<std::string>{"--content", content_.path()});
        ASSERT_TRUE(server_->ready()) << server_->output() << server_->log();
        client_ = std::make_unique<ApiClient>(server_->port());
    }
    // Puts `bytes` in place of the music file the way an operator's copy does: written
    // beside it, then renamed over it.
    void replaceMusic(const std::string& bytes) const {
        const std::string beside = content_ / "new.tmp";
        std::ofstream(beside, std::ios::binary) << bytes;
        std::filesystem::rename(beside, content_ / kMusic);
    }

    TempFolder data_, content_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<ApiClient> client_;
};

std::string patterned(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed)) % 251);
    return bytes;
}

// The file is sent from the descriptor opened for the request: a new version renamed over it
// in the middle of a large transfer leaves that transfer whole and as it began; afterwards
// the song, no longer the one the server announced, is answered 503 until a restart.
TEST_F(ContentCopyTest, ASongRenamedOverDuringItsTransferIsSentWholeAndThenRefused) {
    const std::string original = patterned(24u << 20, 'a');  // far more than the sockets hold
    startWith(original);
    RawConnection connection(server_->port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send(std::string("GET /vonaro/resources/") + kMusic + " HTTP/1.1\r\nHost: t\r\n\r\n"));
    bool closed = false;
    std::string got = connection.receive(closed, [](const std::string& bytes) { return bytes.size() > (1u << 20); });
    replaceMusic(patterned(original.size(), 'b'));
    got += connection.receive(closed, [&](const std::string& bytes) {
        const size_t head = got.find("\r\n\r\n");
        return head != std::string::npos && got.size() + bytes.size() >= head + 4 + original.size();
    });
    const size_t head = got.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(got.compare(0, 15, "HTTP/1.1 200 OK"), 0) << got.substr(0, head);
    EXPECT_TRUE(got.substr(head + 4) == original) << "the transfer is the file it began with";

    const Reply after = client_->get(std::string("/vonaro/resources/") + kMusic);
    EXPECT_EQ(after.status, 503);
    EXPECT_TRUE(server_->waitForLog(std::string(kMusic) + " was changed on disk since the server started"))
        << server_->log();
    EXPECT_EQ(client_->get("/vonaro/resources/morning_trail.dat").status, 200) << "the other files are served as before";
}

TEST_F(ContentCopyTest, ARemovedSongIsRefusedAsChangedNotAsMissing) {
    startWith(patterned(1000, 'c'));
    std::filesystem::remove(content_ / kMusic);
    EXPECT_EQ(client_->get(std::string("/vonaro/resources/") + kMusic, {}, true).status, 503);
    EXPECT_TRUE(server_->waitForLog("cannot be opened")) << server_->log();
}

}  // namespace
}  // namespace servertest

// A broken or hostile server cannot hurt the player: API requests, song downloads and avatar
// fetches against a server of the tests' own that answers badly on purpose (endless and
// lying bodies, a length of 10^13, a drip, silence, huge answers, a redirect loop, numbers
// out of range, a picture bomb). For each mode: the request fails the way a dead server does,
// within the deadline and because of the bound that stops it; nothing is left on disk past
// the announced length; and the next try against a good server succeeds. Each case logs a
// "hostile-server figure" line (memory growth, bytes on disk, seconds to the failure) for the
// notes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "engine/graphics/Image.h"
#include "engine/platform/CurlDownload.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "net/AnswerParser.h"
#include "net/DownloadBean.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/SongDownloader.h"
#include "support/FaultyFileServer.h"
#include "support/HostileServer.h"
#include "support/LocalHttpServer.h"
#include "tests/net/RequestTestFixture.h"
#include "ui/MyHeadSprite.h"
#include "ui/MyLazyImageView.h"

using testsupport::HostileMode;
using testsupport::HostileServer;

namespace {

using Clock = std::chrono::steady_clock;

// Short, so the suite is quick; the read time-out stays far longer, so only the deadline can
// end a drip or a silent server.
constexpr double kDeadlineSeconds = 1.5;
constexpr double kReadTimeoutSeconds = 60.0;
constexpr long long kCeilingBytes = 1000 * 1000;
constexpr const char* kSong = "song.mp3";
const std::string kGoodSongs = "\xEF\xBB\xBF" "1|t|m.mp3|m.dat|x|100|5|0|1|2|3|1";

// The process's peak resident size so far, in KiB (VmHWM).
long peakKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void figure(const char* what, HostileMode mode, long peakBefore, long long diskBytes, double seconds,
            const std::string& outcome) {
    std::printf("hostile-server figure: %s | %s | peak memory +%ld KiB | on disk %lld bytes | %.2f s | %s\n", what,
                HostileServer::name(mode), peakKib() - peakBefore, diskBytes, seconds, outcome.c_str());
}

std::int64_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

}  // namespace

class HostileServerTest : public RequestTestFixture {
protected:
    void SetUp() override {
        RequestTestFixture::SetUp();
        engine::Settings& settings = engine::Settings::instance();
        settings.setHttpDeadline(kDeadlineSeconds);
        settings.setHttpReadTimeout(kReadTimeoutSeconds);
        settings.setDownloadCeiling(kCeilingBytes);
    }

    // The song list request, as the chooser sends it; true when it succeeded.
    bool askSongs() {
        RequestCatalog::prepareUserSongs("7");
        MyHttpUtils::songDatas.clear();
        NetDatas::retValue = 0;
        roundTrip();
        return layer->retValueSeen == 0;
    }

    // Runs one download to its end, watching the cache file's size; returns the result code
    // and the largest size seen.
    int download(std::int64_t* largest) {
        *largest = 0;
        DownloadBean::shareBean()->cancel = false;
        NetDatas::retValue = 0;
        NetDatas::currState = NetDatas::kDownloadRunning;
        SongDownloader::startDownload(kSong);
        const auto guard = Clock::now() + std::chrono::seconds(60);
        while (!SongDownloader::waitUntilIdle(std::chrono::milliseconds(1)) && Clock::now() < guard)
            *largest = std::max(*largest, sizeOf(SongDownloader::localPath(kSong)));
        EXPECT_LT(Clock::now(), guard) << "the download never ended";
        return NetDatas::retValue.load();
    }
};

TEST_F(HostileServerTest, ABadAnswerToAnApiRequestEndsInTheRetryDialogAndTheNextGoodOneSucceeds) {
    struct Case {
        HostileMode mode;
        const char* reason;  // in the failure's error text: what stopped it
    };
    const Case cases[] = {
        {HostileMode::Drip, engine::HttpClient::kDeadlineMessage},
        {HostileMode::NeverAnswers, engine::HttpClient::kDeadlineMessage},
        {HostileMode::HugeAnswer, "answer larger than 1048576 bytes"},
        {HostileMode::ManyRows, "answer to api 6 refused: 100001 records"},
        {HostileMode::RedirectLoop, "redirects"},
        {HostileMode::OutOfRange, "column 5 (best score) holds '-99999999999999999999'"},
    };
    testsupport::LocalHttpServer good([](const testsupport::RecordedRequest&) {
        return testsupport::Reply::answer(200, kGoodSongs);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(HostileServer::name(c.mode));
        const int reasons = logCount(c.reason);
        const long peak = peakKib();
        double seconds = 0;
        {
            HostileServer server(c.mode);
            engine::Settings::instance().setServerBase(server.base());
            const auto start = Clock::now();
            EXPECT_FALSE(askSongs()) << "the screen saw a success";
            seconds = secondsSince(start);
        }
        EXPECT_TRUE(MyHttpUtils::songDatas.empty()) << "a refused answer reached the table";
        EXPECT_GT(logCount(c.reason), reasons) << "not failed by its bound: " << c.reason;
        if (c.reason == engine::HttpClient::kDeadlineMessage) {
            EXPECT_GE(seconds, kDeadlineSeconds);
        }
        figure("api 6", c.mode, peak, 0, seconds, "retry dialog");

        engine::Settings::instance().setServerBase(good.url(""));
        EXPECT_TRUE(askSongs()) << "the retry against a good server failed";
        ASSERT_EQ(MyHttpUtils::songDatas.size(), 1u);
        EXPECT_EQ(MyHttpUtils::songDatas[0][5], "100");
    }
}

TEST_F(HostileServerTest, ASongDownloadStopsAtItsAllowedLengthLeavesNoFileAndTheRetrySucceeds) {
    struct Case {
        HostileMode mode;
        int result;
        std::int64_t allowed;  // most bytes the file may ever have
    };
    const Case cases[] = {
        {HostileMode::EndlessBody, engine::CurlDownload::kTooLarge, HostileServer::kAnnouncedBytes},
        {HostileMode::LyingLength, engine::CurlDownload::kTooLarge, HostileServer::kAnnouncedBytes},
        {HostileMode::EndlessUnannounced, engine::CurlDownload::kTooLarge, kCeilingBytes},
        {HostileMode::HugeLength, SongDownloader::kNoSpace, 0},
    };
    testsupport::FaultyFileServer good;
    const std::string song = testsupport::randomBytes(150 * 1000, 3);
    good.addFile(kSong, song);
    for (const Case& c : cases) {
        SCOPED_TRACE(HostileServer::name(c.mode));
        const long peak = peakKib();
        std::int64_t largest = 0;
        double seconds = 0;
        std::int64_t sent = 0;
        {
            HostileServer server(c.mode);
            engine::Settings::instance().setServerBase(server.base());
            const auto start = Clock::now();
            EXPECT_EQ(download(&largest), c.result);
            seconds = secondsSince(start);
            sent = server.bodyBytesSent();
        }
        EXPECT_LE(largest, c.allowed) << "the file grew past the allowed length";
        EXPECT_FALSE(std::filesystem::exists(SongDownloader::localPath(kSong))) << "the failed file stayed";
        figure("download", c.mode, peak, largest, seconds,
               "result " + std::to_string(c.result) + ", server sent " + std::to_string(sent) + " bytes");

        engine::Settings::instance().setServerBase(good.base());
        EXPECT_EQ(download(&largest), engine::CurlDownload::kOk) << "the retry against a good server failed";
        EXPECT_EQ(sizeOf(SongDownloader::localPath(kSong)), static_cast<std::int64_t>(song.size()));
        std::filesystem::remove(SongDownloader::localPath(kSong));
    }
    EXPECT_EQ(logCount("the cache's disk has"), 1) << "the 10^13 length was not refused for space";
}

TEST_F(HostileServerTest, ABadPictureAnswerKeepsThePlaceholderAndTheNextGoodPictureShows) {
    struct Case {
        HostileMode mode;
        const char* reason;
    };
    const Case cases[] = {
        {HostileMode::HugeAnswer, "answer larger than 2097152 bytes"},
        {HostileMode::PictureBomb, "unsupported picture size 60000x60000"},
        {HostileMode::Drip, engine::HttpClient::kDeadlineMessage},
        {HostileMode::NeverAnswers, engine::HttpClient::kDeadlineMessage},
        {HostileMode::RedirectLoop, "redirects"},
    };
    const auto placeholder = [](const MyLazyImageView& view) {
        const engine::Sprite* content = view.getHead()->getContent();
        return content && content->getTexture() &&
               content->getTexture()->name().find(MyLazyImageView::kPlaceholder) != std::string::npos;
    };
    engine::Image grey;
    grey.initWithPixels(16, 16, std::vector<uint8_t>(16 * 16 * 4, 128));
    ASSERT_TRUE(grey.saveToPng(cacheDir() + "grey.png"));
    std::ifstream in(cacheDir() + "grey.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testsupport::LocalHttpServer good(
        [&png](const testsupport::RecordedRequest&) { return testsupport::Reply::answer(200, png); });
    for (const Case& c : cases) {
        SCOPED_TRACE(HostileServer::name(c.mode));
        const int reasons = logCount(c.reason);
        const long peak = peakKib();
        HostileServer server(c.mode);
        const auto start = Clock::now();
        engine::RefPtr<MyLazyImageView> view = MyLazyImageView::create(server.base() + "/head?uid=7", 3);
        ASSERT_TRUE(view);
        layer->addChild(view);
        ASSERT_TRUE(waitForAnswer());
        frames(1);
        const double seconds = secondsSince(start);
        EXPECT_TRUE(placeholder(*view));
        EXPECT_GT(logCount(c.reason), reasons) << "not failed by its bound: " << c.reason;
        const std::string cached = cacheDir() + MyLazyImageView::kCacheFolder + "7";
        const std::int64_t onDisk =
            std::max<std::int64_t>(0, sizeOf(cached + ".png")) + std::max<std::int64_t>(0, sizeOf(cached + ".jpg"));
        EXPECT_LE(onDisk, static_cast<std::int64_t>(MyLazyImageView::kMaxPictureBytes));
        figure("avatar", c.mode, peak, onDisk, seconds, "placeholder kept");
        view->removeFromParent(true);
        std::filesystem::remove(cached + ".png");
        std::filesystem::remove(cached + ".jpg");

        engine::RefPtr<MyLazyImageView> next = MyLazyImageView::create(good.url("/head?uid=8"), 3);
        ASSERT_TRUE(next);
        layer->addChild(next);
        ASSERT_TRUE(waitForAnswer());
        frames(1);
        EXPECT_FALSE(placeholder(*next)) << "the next good picture did not show";
        next->removeFromParent(true);
    }
}

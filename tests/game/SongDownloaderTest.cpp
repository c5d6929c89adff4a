// The background download of song files into the resource cache, against a file server that
// misbehaves on purpose: resumed transfers, error answers, cut and stalled connections, and
// stop requests.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/platform/CurlDownload.h"
#include "engine/platform/Settings.h"
#include "ground/GlobalData.h"
#include "net/DownloadBean.h"
#include "net/NetDatas.h"
#include "net/SongDownloader.h"
#include "support/FaultyFileServer.h"
#include "support/GameTestFixture.h"
#include "support/LocalHttpServer.h"

using testsupport::Fault;
using testsupport::FaultyFileServer;
using testsupport::FileRequest;

namespace {

constexpr const char* kSong = "song.mp3";
constexpr std::size_t kSongSize = 300 * 1000;
constexpr auto kThreadLimit = std::chrono::seconds(120);

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<FileRequest> gets(const FaultyFileServer& server) {
    std::vector<FileRequest> found;
    for (const FileRequest& request : server.requests()) {
        if (request.method == "GET") found.push_back(request);
    }
    return found;
}

// Descriptors of this process open on `path`.
int openDescriptorsOn(const std::string& path) {
    const std::string target = std::filesystem::canonical(path).string();
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto linked = std::filesystem::read_symlink(entry.path(), error);
        if (!error && linked.string() == target) ++count;
    }
    return count;
}

}  // namespace

class SongDownloaderTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        song = testsupport::randomBytes(kSongSize, 16);
        server.addFile(kSong, song);
        engine::Settings::instance().setServerBase(server.base());
    }

    void TearDown() override {
        server.release();
        EXPECT_TRUE(SongDownloader::waitUntilIdle(kThreadLimit));
        GameTestFixture::TearDown();
    }

    // Starts a download as the song chooser does and waits for its thread; the retValue.
    int download(const std::string& name = kSong) {
        begin(name);
        EXPECT_TRUE(SongDownloader::waitUntilIdle(kThreadLimit)) << "download thread still running";
        EXPECT_EQ(NetDatas::currState.load(), NetDatas::kDownloadEnded);
        return NetDatas::retValue.load();
    }

    void begin(const std::string& name = kSong) {
        NetDatas::retValue = 0;
        NetDatas::currState = NetDatas::kDownloadRunning;
        DownloadBean::shareBean()->percent = 0;
        SongDownloader::startDownload(name);
    }

    // Waits (bounded) until the download's percent reaches `atLeast`.
    static bool waitForPercent(int atLeast) {
        const auto limit = std::chrono::steady_clock::now() + kThreadLimit;
        while (DownloadBean::shareBean()->percent.load() < atLeast) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }

    [[nodiscard]] std::string cached() const { return readFile(cacheDir() + kSong); }

    FaultyFileServer server;
    std::string song;
};

TEST_F(SongDownloaderTest, AnAbsentFileIsFetchedWholeAndEndsAtOneHundred) {
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(cached(), song);
    EXPECT_EQ(DownloadBean::shareBean()->percent.load(), 100);
    EXPECT_STREQ(DownloadBean::shareBean()->getName(), kSong);
    ASSERT_EQ(gets(server).size(), 1u);
    EXPECT_EQ(gets(server)[0].rangeStart, -1) << "an absent file asks for the whole file";
    EXPECT_NE(GlobalData::share_handle, nullptr);
}

TEST_F(SongDownloaderTest, APartFileResumesFromItsSizeAndItsPercentContinues) {
    const std::size_t part = kSongSize * 4 / 10;
    writeFile(cacheDir() + kSong, song.substr(0, part));
    server.setPlan([](const FileRequest& request) {
        return request.method == "GET" ? Fault{Fault::Kind::StallAfter, 3000, 200} : Fault{};
    });
    begin();
    ASSERT_TRUE(server.waitForStall());
    // 40 % on disk and 3000 bytes (1 %) of this transfer.
    ASSERT_TRUE(waitForPercent(41));
    EXPECT_EQ(DownloadBean::shareBean()->percent.load(), 41);
    server.release();
    ASSERT_TRUE(SongDownloader::waitUntilIdle(kThreadLimit));
    EXPECT_EQ(NetDatas::retValue.load(), 0);
    EXPECT_EQ(cached(), song);
    EXPECT_EQ(DownloadBean::shareBean()->percent.load(), 100);
    ASSERT_EQ(gets(server).size(), 1u);
    EXPECT_EQ(gets(server)[0].rangeStart, static_cast<std::int64_t>(part));
}

TEST_F(SongDownloaderTest, TwentyCutsInARowEachResumedGiveTheServersBytes) {
    std::mt19937 random(2026);
    int cuts = 0;
    server.setPlan([&](const FileRequest& request) {
        if (request.method != "GET" || cuts == 20) return Fault{};
        ++cuts;
        const std::int64_t rest = static_cast<std::int64_t>(kSongSize) - std::max<std::int64_t>(request.rangeStart, 0);
        std::uniform_int_distribution<std::int64_t> bytes(1, std::max<std::int64_t>(1, rest / 4));
        return Fault{Fault::Kind::CutAfter, bytes(random), 200};
    });
    std::int64_t onDisk = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        EXPECT_NE(download(), 0) << "a cut transfer is a failure, attempt " << attempt;
        const std::int64_t now = SongDownloader::localSize(kSong);
        EXPECT_GT(now, onDisk) << "every cut keeps what arrived, attempt " << attempt;
        EXPECT_EQ(cached(), song.substr(0, static_cast<std::size_t>(now))) << "attempt " << attempt;
        onDisk = now;
    }
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(cached(), song);
    const std::vector<FileRequest> asked = gets(server);
    ASSERT_EQ(asked.size(), 21u);
    for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_GT(asked[i].rangeStart, asked[i - 1].rangeStart);
}

TEST_F(SongDownloaderTest, AServerWithoutLengthGivesUnknownPercentUntilTheEnd) {
    server.setPlan([](const FileRequest&) { return Fault{Fault::Kind::NoLength, 0, 200}; });
    EXPECT_EQ(SongDownloader::remoteSize(kSong), -1.0);
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(cached(), song);
    EXPECT_EQ(DownloadBean::shareBean()->percent.load(), 100) << "the end must reach the indicator";
}

TEST_F(SongDownloaderTest, AnEmptyFileEndsAtOneHundred) {
    server.addFile("empty.mp3", "");
    EXPECT_EQ(SongDownloader::remoteSize("empty.mp3"), 0.0);
    EXPECT_EQ(download("empty.mp3"), 0);
    EXPECT_EQ(DownloadBean::shareBean()->percent.load(), 100);
}

TEST_F(SongDownloaderTest, ErrorStatusesFailAndNeverReachTheFile) {
    for (const int status : {400, 404, 500}) {
        SCOPED_TRACE(status);
        const std::string part = song.substr(0, 1000);
        writeFile(cacheDir() + kSong, part);
        server.setPlan([status](const FileRequest&) { return Fault{Fault::Kind::Status, 0, status}; });
        EXPECT_EQ(SongDownloader::remoteSize(kSong), -1.0);
        EXPECT_NE(download(), 0);
        EXPECT_EQ(cached(), part) << "the error page must not be appended";
        std::filesystem::remove(cacheDir() + kSong);
        EXPECT_NE(download(), 0);
        EXPECT_FALSE(std::filesystem::exists(cacheDir() + kSong)) << "an error creates no file";
    }
    EXPECT_NE(download("missing.mp3"), 0);
    EXPECT_FALSE(std::filesystem::exists(cacheDir() + "missing.mp3"));
}

TEST_F(SongDownloaderTest, AResumeAnsweredWithTheWholeFileIsRefused) {
    const std::string part = song.substr(0, 5000);
    writeFile(cacheDir() + kSong, part);
    server.setPlan([](const FileRequest&) { return Fault{Fault::Kind::IgnoreRange, 0, 200}; });
    EXPECT_NE(download(), 0);
    EXPECT_EQ(cached(), part);
    server.setPlan({});
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(cached(), song);
}

TEST_F(SongDownloaderTest, AStalledServerEndsTheTransferAtTheReadTimeOut) {
    engine::Settings::instance().setHttpReadTimeout(1.0);
    server.setPlan([](const FileRequest& request) {
        return request.method == "GET" ? Fault{Fault::Kind::StallAfter, 2000, 200} : Fault{};
    });
    EXPECT_EQ(download(), engine::CurlDownload::kReadTimeout);
    EXPECT_EQ(cached(), song.substr(0, 2000));
}

TEST_F(SongDownloaderTest, CancelKeepsWhatWasWrittenClosesTheFileAndTheNextDownloadResumes) {
    server.setPlan([](const FileRequest& request) {
        return request.method == "GET" ? Fault{Fault::Kind::StallAfter, kSongSize / 2, 200} : Fault{};
    });
    begin();
    ASSERT_TRUE(server.waitForStall());
    ASSERT_TRUE(waitForPercent(50));
    DownloadBean::shareBean()->cancel = true;
    server.release();
    ASSERT_TRUE(SongDownloader::waitUntilIdle(kThreadLimit));
    EXPECT_EQ(NetDatas::retValue.load(), engine::CurlDownload::kWriteError);
    EXPECT_EQ(NetDatas::currState.load(), NetDatas::kDownloadEnded);
    EXPECT_EQ(cached(), song.substr(0, kSongSize / 2));
    EXPECT_EQ(openDescriptorsOn(cacheDir() + kSong), 0) << "the file is closed";

    DownloadBean::shareBean()->cancel = false;
    server.setPlan({});
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(cached(), song);
    EXPECT_EQ(gets(server).back().rangeStart, static_cast<std::int64_t>(kSongSize / 2));
}

TEST_F(SongDownloaderTest, ARestartWhileTheStoppedThreadRunsWaitsForItAndLosesNothing) {
    // Held at exactly 2 %: the percent shows 2 only once all 6000 bytes have arrived.
    server.setPlan([](const FileRequest& request) {
        return request.method == "GET" && request.rangeStart < 0 ? Fault{Fault::Kind::StallAfter, 6000, 200}
                                                                 : Fault{};
    });
    begin();
    ASSERT_TRUE(server.waitForStall());
    ASSERT_TRUE(waitForPercent(2));
    // Back: stop the transfer; then the stop dialog's second button restarts it at once,
    // while the stopped thread is still blocked and cancel still set.
    DownloadBean::shareBean()->cancel = true;
    NetDatas::cancleFlag = NetDatas::kRestarting;
    NetDatas::currState = NetDatas::kDownloadRunning;
    SongDownloader::startDownload(kSong);
    server.release();
    // Settled once the stopped thread has ended and the restarted one waits for its end
    // report to be taken, as the chooser does in its next frame.
    ASSERT_TRUE(SongDownloader::waitUntilSettled(kThreadLimit));
    EXPECT_EQ(NetDatas::retValue.load(), engine::CurlDownload::kWriteError) << "the stopped transfer's report";
    EXPECT_EQ(NetDatas::currState.load(), NetDatas::kDownloadRunning) << "the restarted one still runs";
    EXPECT_EQ(gets(server).size(), 1u) << "the restarted one waits for the report to be taken";
    NetDatas::retValue = 0;
    NetDatas::cancleFlag = 0;
    DownloadBean::shareBean()->cancel = false;
    ASSERT_TRUE(SongDownloader::waitUntilIdle(kThreadLimit));
    EXPECT_EQ(NetDatas::retValue.load(), 0) << "the restarted transfer ran to its end";
    EXPECT_EQ(NetDatas::currState.load(), NetDatas::kDownloadEnded);
    EXPECT_EQ(cached(), song);
    const std::vector<FileRequest> asked = gets(server);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].rangeStart, 6000) << "the restart resumed behind the stopped thread's bytes";
}

TEST_F(SongDownloaderTest, AFileAlreadyCompleteEndsAtOnceAndAppendsNothing) {
    writeFile(cacheDir() + kSong, song);
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(DownloadBean::shareBean()->percent.load(), 100);
    EXPECT_EQ(cached(), song);
    EXPECT_TRUE(gets(server).empty());
}

TEST_F(SongDownloaderTest, AFileOneByteShortResumesForItsLastByte) {
    writeFile(cacheDir() + kSong, song.substr(0, kSongSize - 1));
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(cached(), song);
    ASSERT_EQ(gets(server).size(), 1u);
    EXPECT_EQ(gets(server)[0].rangeStart, static_cast<std::int64_t>(kSongSize - 1));
}

TEST_F(SongDownloaderTest, AMissingCacheFolderIsCreated) {
    const std::string folder = cacheDir() + "deeper/still/";
    engine::Settings::instance().setCacheDir(folder);
    EXPECT_EQ(download(), 0);
    EXPECT_EQ(readFile(folder + kSong), song);
}

TEST_F(SongDownloaderTest, AFileThatCannotBeOpenedFailsTheTransfer) {
    std::filesystem::create_directories(cacheDir() + kSong);  // a folder where the file would be
    EXPECT_EQ(download(), SongDownloader::kNoFile);
}

TEST_F(SongDownloaderTest, RefusedNamesEndAtOnceWithoutARequest) {
    for (const std::string& name : std::vector<std::string>{"../song.mp3", "a/b.mp3", "", std::string(1024, 'x')}) {
        EXPECT_EQ(download(name), SongDownloader::kRefusedName) << name.size();
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(SongDownloader::localSize("../cache"), 0);
}

TEST_F(SongDownloaderTest, SizesOfTheCachedAndTheServedFile) {
    EXPECT_EQ(SongDownloader::localSize(kSong), 0);
    writeFile(cacheDir() + kSong, "12345");
    EXPECT_EQ(SongDownloader::localSize(kSong), 5);
    EXPECT_EQ(SongDownloader::remoteSize(kSong), static_cast<double>(kSongSize));
    EXPECT_EQ(SongDownloader::remoteSize("missing.mp3"), -1.0);
    engine::Settings::instance().setServerBase("http://127.0.0.1:" +
                                               std::to_string(testsupport::LocalHttpServer::closedPort()));
    EXPECT_EQ(SongDownloader::remoteSize(kSong), -1.0) << "no server answers";
}

TEST_F(SongDownloaderTest, TheSizeQueryOfAServerThatNeverAnswersEndsAtTheReadTimeOut) {
    testsupport::LocalHttpServer silent([](const testsupport::RecordedRequest&) { return testsupport::Reply::hang(); });
    engine::Settings::instance().setServerBase(silent.url(""));
    engine::Settings::instance().setHttpReadTimeout(1.0);
    EXPECT_EQ(SongDownloader::remoteSize(kSong), -1.0);
    EXPECT_EQ(silent.requestCount(), 1u);
}

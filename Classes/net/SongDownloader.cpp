#include "net/SongDownloader.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/CurlDownload.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "ground/GlobalData.h"
#include "net/DownloadBean.h"
#include "net/NetDatas.h"

// One download: what the thread was given when it started (it never reads the shared name
// again) and the size cache of its progress function.
struct SongDownloader::Download {
    std::string name;
    std::string url;
    std::string path;
    std::string cacheDir;
    double connectTimeout = 0.0;
    double readTimeout = 0.0;
    double deadline = 0.0;
    std::int64_t ceiling = 0;
    std::uint64_t ticket = 0;
    // False while a stop request set before this download started is still standing.
    bool followsCancel = true;
    // Opened at the first byte to keep, so a refused answer never creates or touches the file.
    std::FILE* file = nullptr;
    bool openFailed = false;
    std::int64_t localAtStart = 0;
    double remote = 0.0;  // -1: the server gives no length
};

namespace {

constexpr std::size_t kAbortTransfer = static_cast<std::size_t>(-1);
constexpr std::size_t kFileBufferBytes = 256 * 1024;
constexpr int kFullPercent = 100;
constexpr auto kStopReportWait = std::chrono::seconds(5);
constexpr auto kStopReportPoll = std::chrono::milliseconds(5);

// Held by a download thread for its whole transfer: the next one waits for it.
std::mutex& transferOrder() {
    static std::mutex order;
    return order;
}

std::atomic<std::uint64_t> latestTicket{0};

// Held while a download is made the latest one and while a thread decides whether it still
// is and writes its end: an ending thread that found itself the latest must not write
// currState 0 after a newer download has been marked running.
std::mutex& endReport() {
    static std::mutex report;
    return report;
}

struct RunningThreads {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    int awaitingScreen = 0;  // of them, waiting for the screen to take a stop report
    int sizeChecks = 0;      // of them, size checks
};

// Never destroyed: a detached thread that has just ended may still be leaving threadEnded()
// when the process exits.
RunningThreads& runningThreads() {
    static RunningThreads* running = new RunningThreads;
    return *running;
}

void markAwaitingScreen(int change) {
    RunningThreads& running = runningThreads();
    std::lock_guard<std::mutex> lock(running.mutex);
    running.awaitingScreen += change;
    running.changed.notify_all();
}

void threadEnded() {
    RunningThreads& running = runningThreads();
    std::lock_guard<std::mutex> lock(running.mutex);
    --running.count;
    running.changed.notify_all();
}

// Size of a regular file, 0 when absent. Safe on any thread (no search paths, no settings).
std::int64_t sizeOnDisk(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::int64_t>(info.st_size);
}

bool makeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error) return true;
    engine::log("SongDownloader: cache folder %s cannot be made: %s", folder.c_str(), error.message().c_str());
    return false;
}

// Bytes free for this process on the disk of `folder`; -1 when it cannot be had.
std::int64_t freeBytes(const std::string& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return -1;
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

// A length from the header-only request as bytes; -1 for none (or one past int64).
std::int64_t announcedBytes(double remote) {
    constexpr double kLargest = 9.0e18;
    if (remote < 0 || remote > kLargest) return -1;
    return static_cast<std::int64_t>(remote);
}

void endWithoutTransfer(int result) {
    NetDatas::retValue = result;
    NetDatas::currState = NetDatas::kDownloadEnded;
}

}  // namespace

std::string SongDownloader::localPath(const std::string& name) {
    return engine::Settings::instance().cacheDir() + name;
}

std::string SongDownloader::resourceUrl(const std::string& name) {
    return engine::Settings::instance().serverBase() + kResourcePath + engine::CurlDownload::escapeSegment(name);
}

std::int64_t SongDownloader::localSize(const std::string& name) {
    if (!engine::FileUtils::isSafeFileName(name)) return 0;
    return sizeOnDisk(localPath(name));
}

double SongDownloader::remoteSize(const std::string& name) {
    if (!engine::FileUtils::isSafeFileName(name)) return -1.0;
    const engine::Settings& settings = engine::Settings::instance();
    return engine::CurlDownload::contentLength(resourceUrl(name), settings.httpConnectTimeout(),
                                               settings.httpReadTimeout(), settings.httpDeadline());
}

std::shared_ptr<const SongDownloader::SizeCheck> SongDownloader::checkSizes(const std::vector<std::string>& names) {
    auto check = std::make_shared<SizeCheck>();
    check->names = names;
    std::vector<std::string> paths;
    std::vector<std::string> urls;
    for (const std::string& name : names) {
        const bool safe = engine::FileUtils::isSafeFileName(name);
        paths.push_back(safe ? localPath(name) : std::string());
        urls.push_back(safe ? resourceUrl(name) : std::string());
    }
    const engine::Settings& settings = engine::Settings::instance();
    const double connect = settings.httpConnectTimeout();
    const double read = settings.httpReadTimeout();
    const double deadline = settings.httpDeadline();
    {
        std::lock_guard<std::mutex> lock(runningThreads().mutex);
        ++runningThreads().count;
        ++runningThreads().sizeChecks;
    }
    const auto measure = [check, paths, urls, connect, read, deadline] {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bool safe = !paths[i].empty();
            check->local.push_back(safe ? sizeOnDisk(paths[i]) : 0);
            check->remote.push_back(safe ? engine::CurlDownload::contentLength(urls[i], connect, read, deadline) : -1.0);
        }
        check->done = true;
        {
            std::lock_guard<std::mutex> lock(runningThreads().mutex);
            --runningThreads().sizeChecks;
        }
        threadEnded();
    };
    try {
        std::thread(measure).detach();
    } catch (const std::system_error& error) {
        engine::log("SongDownloader: no thread for the size check: %s", error.what());
        measure();
    }
    return check;
}

void SongDownloader::startDownload(const std::string& name) {
    DownloadBean* bean = DownloadBean::shareBean();
    if (!engine::FileUtils::isSafeFileName(name) || !bean->setName(name)) {
        engine::log("SongDownloader: download of '%s' refused", name.c_str());
        endWithoutTransfer(kRefusedName);
        return;
    }
    const engine::Settings& settings = engine::Settings::instance();
    Download download;
    download.name = name;
    download.url = resourceUrl(name);
    download.path = localPath(name);
    download.cacheDir = settings.cacheDir();
    download.connectTimeout = settings.httpConnectTimeout();
    download.readTimeout = settings.httpReadTimeout();
    download.deadline = settings.httpDeadline();
    download.ceiling = settings.downloadCeiling();
    {
        std::lock_guard<std::mutex> report(endReport());
        download.ticket = ++latestTicket;
        DownloadBean::shareBean()->percent = 0;
        NetDatas::currState = NetDatas::kDownloadRunning;
    }
    download.followsCancel = !bean->cancel.load();
    {
        std::lock_guard<std::mutex> lock(runningThreads().mutex);
        ++runningThreads().count;
    }
    try {
        std::thread(&SongDownloader::downloadThread, std::move(download)).detach();
    } catch (const std::system_error& error) {
        engine::log("SongDownloader: no thread for '%s': %s", name.c_str(), error.what());
        threadEnded();
        endWithoutTransfer(engine::CurlDownload::kNoHandle);
    }
}

bool SongDownloader::isLatest(const Download& download) { return download.ticket == latestTicket.load(); }

void SongDownloader::downloadThread(Download download) {
    {
        std::lock_guard<std::mutex> order(transferOrder());
        if (!download.followsCancel) awaitStopReport(download);
        const int result = transfer(download);
        std::lock_guard<std::mutex> report(endReport());
        const bool latest = isLatest(download);
        if (result == engine::CurlDownload::kOk && latest) DownloadBean::shareBean()->percent = kFullPercent;
        NetDatas::retValue = result;
        if (latest) NetDatas::currState = NetDatas::kDownloadEnded;
    }
    threadEnded();
}

void SongDownloader::awaitStopReport(Download& download) {
    // The stop request is cleared by the screen when it takes the stopped transfer's end
    // report (retValue); until then this download's own result would overwrite that report.
    // Bounded, for a screen that is gone and takes no report.
    const auto limit = std::chrono::steady_clock::now() + kStopReportWait;
    DownloadBean* bean = DownloadBean::shareBean();
    markAwaitingScreen(1);
    while (bean->cancel.load() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(kStopReportPoll);
    }
    markAwaitingScreen(-1);
    download.followsCancel = !bean->cancel.load();
}

int SongDownloader::transfer(Download& download) {
    makeFolder(download.cacheDir);
    const std::int64_t local = sizeOnDisk(download.path);
    download.remote = engine::CurlDownload::contentLength(download.url, download.connectTimeout,
                                                          download.readTimeout, download.deadline);
    if (download.remote > 0 && static_cast<double>(local) == download.remote) {
        engine::log("SongDownloader: %s is complete (%lld bytes)", download.name.c_str(),
                    static_cast<long long>(local));
        return engine::CurlDownload::kOk;
    }
    download.localAtStart = local;
    const std::int64_t allowed = allowedBytes(download);
    if (!enoughSpace(download, allowed)) return kNoSpace;

    engine::CurlDownload::Options options;
    options.url = download.url;
    options.resumeFrom = local;
    options.maxBytes = allowed;
    options.connectTimeoutSeconds = download.connectTimeout;
    options.readTimeoutSeconds = download.readTimeout;
    options.write = &SongDownloader::writeCallback;
    options.writeData = &download;
    options.progress = &SongDownloader::progressCallback;
    options.progressData = &download;
    options.prepare = &GlobalData::setShareHandle;
    const engine::CurlDownload::Result result = engine::CurlDownload::perform(options);

    const bool written = closeFile(download);
    if (download.openFailed) return kNoFile;
    if (result.code == engine::CurlDownload::kTooLarge) {
        engine::log("SongDownloader: %s passed its %lld allowed bytes; %s removed", download.name.c_str(),
                    static_cast<long long>(allowed), download.path.c_str());
        std::remove(download.path.c_str());
        return result.code;
    }
    if (!written && result.code == engine::CurlDownload::kOk) {
        engine::log("SongDownloader: %s could not be written out", download.path.c_str());
        return kNoFile;
    }
    if (result.code != engine::CurlDownload::kOk) {
        engine::log("SongDownloader: download of %s ended with %d: %s", download.name.c_str(), result.code,
                    result.error.c_str());
    }
    return result.code;
}

std::int64_t SongDownloader::allowedBytes(const Download& download) {
    const std::int64_t announced = announcedBytes(download.remote);
    const std::int64_t whole = announced >= 0 ? announced : download.ceiling;
    return std::max<std::int64_t>(0, whole - download.localAtStart);
}

bool SongDownloader::enoughSpace(const Download& download, std::int64_t allowed) {
    const std::int64_t free = freeBytes(download.cacheDir);
    if (free < 0) return true;  // unknown: the write itself reports a full disk
    const std::int64_t announced = announcedBytes(download.remote) >= 0 ? allowed : 0;
    if (announced <= free - kFreeSpaceMarginBytes) return true;
    engine::log("SongDownloader: %s needs %lld bytes and a margin of %lld, the cache's disk has %lld free",
                download.name.c_str(), static_cast<long long>(announced),
                static_cast<long long>(kFreeSpaceMarginBytes), static_cast<long long>(free));
    return false;
}

std::size_t SongDownloader::writeCallback(void* data, std::size_t size, std::size_t count, void* target) {
    auto* download = static_cast<Download*>(target);
    const bool cancel = DownloadBean::shareBean()->cancel.load();
    if (!download->followsCancel) {
        download->followsCancel = !cancel;
    } else if (cancel) {
        return kAbortTransfer;
    }
    if (!download->file && !openFile(*download)) return kAbortTransfer;
    return std::fwrite(data, size, count, download->file) * size;
}

bool SongDownloader::openFile(Download& download) {
    download.file = std::fopen(download.path.c_str(), "ab+");
    if (!download.file) {
        engine::log("SongDownloader: %s cannot be opened for appending", download.path.c_str());
        download.openFailed = true;
        return false;
    }
    std::setvbuf(download.file, nullptr, _IOFBF, kFileBufferBytes);
    return true;
}

bool SongDownloader::closeFile(Download& download) {
    if (!download.file) return true;
    const bool closed = std::fclose(download.file) == 0;
    download.file = nullptr;
    return closed;
}

int SongDownloader::progressCallback(void* target, double downloadTotal, double downloadNow, double uploadTotal,
                                     double uploadNow) {
    const auto* download = static_cast<const Download*>(target);
    if (!isLatest(*download)) return 0;
    DownloadBean* bean = DownloadBean::shareBean();
    if (download->remote < 0) {
        bean->percent = DownloadBean::kUnknownPercent;
        return 0;
    }
    if (download->remote == 0) return 0;
    const double ratio = (static_cast<double>(download->localAtStart) + downloadNow) / download->remote;
    bean->percent = static_cast<int>(std::clamp(ratio * kFullPercent, 0.0, static_cast<double>(kFullPercent)));
    return 0;
}

bool SongDownloader::waitForSizeChecks(std::chrono::milliseconds limit) {
    RunningThreads& running = runningThreads();
    std::unique_lock<std::mutex> lock(running.mutex);
    return running.changed.wait_for(lock, limit, [&] { return running.sizeChecks == 0; });
}

bool SongDownloader::waitUntilIdle(std::chrono::milliseconds limit) {
    RunningThreads& running = runningThreads();
    std::unique_lock<std::mutex> lock(running.mutex);
    return running.changed.wait_for(lock, limit, [&] { return running.count == 0; });
}

bool SongDownloader::waitUntilSettled(std::chrono::milliseconds limit) {
    RunningThreads& running = runningThreads();
    std::unique_lock<std::mutex> lock(running.mutex);
    // A thread that waits for the screen is settled only while the stop request stands: once
    // the screen has cleared it, the thread goes on at its next look.
    const DownloadBean* bean = DownloadBean::shareBean();
    return running.changed.wait_for(lock, limit, [&] {
        return running.count == 0 || (running.count == running.awaitingScreen && bean->cancel.load());
    });
}

#pragma once
// The download routines of songs that are not packaged with the game: sizes of the cached and
// the served copy of a file, and the background download of one file into the resource cache
// with resume, a percentage and a stop request. The state shared with the render thread is
// DownloadBean (name, percent, cancel) and NetDatas (currState, retValue); the song chooser
// decides what to fetch and polls the rest through its percentage indicator.
//
// Each download runs on a detached thread of its own. A thread waits for the end of the
// previous one before it touches the file, so a restarted download never shares the file with
// the transfer it replaces; a stop request (DownloadBean cancel) set before a download starts
// belongs to the transfers already running: the new one waits until the screen has taken the
// stopped transfer's end report and cleared the request (a few seconds at most), so neither
// its bytes nor its result overwrite what the stopped one left. Only the latest started
// download writes percent and currState.
//
// Bounds: a transfer never writes more than the length the server announced (or, without
// one, the settings' download ceiling); the byte past it fails the transfer (libcurl's
// kTooLarge) and the cache file, whose content cannot be trusted, is removed. Before the
// transfer the free space of the cache's disk is checked against the announced length
// (kNoSpace when it lacks).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SongDownloader {
public:
    SongDownloader() = delete;

    // Path of the resources on the game server, after GAME_SERVER_BASE.
    static constexpr const char* kResourcePath = "/vonaro/resources/";
    // retValue of a download refused before any transfer (a file name that fails the check).
    static constexpr int kRefusedName = 3;
    // retValue of a download whose cache file cannot be opened for appending.
    static constexpr int kNoFile = 23;
    // retValue of a download refused before its transfer because the cache's disk has less
    // free space than the announced length plus kFreeSpaceMarginBytes. Beyond libcurl's codes.
    static constexpr int kNoSpace = 1000;
    // Free space the disk keeps beside a download, for the rest of the system.
    static constexpr std::int64_t kFreeSpaceMarginBytes = std::int64_t{16} << 20;

    // Cache folder (from the settings) + name.
    static std::string localPath(const std::string& name);
    // GAME_SERVER_BASE + "/vonaro/resources/" + name (escaped).
    static std::string resourceUrl(const std::string& name);

    // Size in bytes of the cached file, 0 when it is absent or the name is refused.
    static std::int64_t localSize(const std::string& name);
    // The length the resource server reports for the file (a synchronous header-only request,
    // bounded by the HTTP time-outs and deadline of the settings); -1 when it gives none or the request
    // fails. Render thread (it reads the settings).
    static double remoteSize(const std::string& name);

    // The sizes of files in the cache and on the server, found by a thread of its own: its
    // header-only requests never hold the render thread (a server that does not answer holds
    // it up to the HTTP deadline). `done` turns true once every size is in; the thread
    // counts among the download threads (waitUntilIdle and waitUntilSettled wait for it).
    struct SizeCheck {
        std::vector<std::string> names;
        std::vector<std::int64_t> local;  // as localSize
        std::vector<double> remote;       // as remoteSize
        std::atomic<bool> done{false};
    };
    // Starts the check of `names`; returns at once. Render thread (it reads the settings).
    static std::shared_ptr<const SizeCheck> checkSizes(const std::vector<std::string>& names);

    // Copies the name into DownloadBean and starts the background download; returns at once.
    // The caller has set NetDatas::currState to -1; it is set again, with percent 0, at the
    // moment the download becomes the latest one, so a thread ending meanwhile never marks
    // it ended. A name that fails the file-name check, or does not fit the record, ends at
    // once with retValue kRefusedName and currState 0.
    // Render thread (it reads the settings).
    static void startDownload(const std::string& name);

    // The transfer's write function: stops the transfer when it has been asked to (DownloadBean
    // cancel), otherwise appends the bytes to the file of `target` (the running download),
    // opening it for appending at the first bytes; a file that cannot be opened stops it.
    static std::size_t writeCallback(void* data, std::size_t size, std::size_t count, void* target);
    // The transfer's progress function: sets DownloadBean percent from the sizes cached for
    // `target` (the running download) and the bytes received so far. Always lets it go on.
    static int progressCallback(void* target, double downloadTotal, double downloadNow, double uploadTotal,
                                double uploadNow);

    // Waits until every size check has its sizes, at most `limit`; true when they all do. For
    // hosts that run fixed frames: each check ends before the next frame, as an answer does.
    static bool waitForSizeChecks(std::chrono::milliseconds limit);
    // Waits until no download thread runs, at most `limit`; true when none does.
    static bool waitUntilIdle(std::chrono::milliseconds limit);
    // Waits until no download thread can go on without a frame, at most `limit`: every one
    // has ended or waits for the screen to take a stopped transfer's end report. For hosts
    // that run fixed frames and let downloads end between them; true when settled.
    static bool waitUntilSettled(std::chrono::milliseconds limit);

private:
    struct Download;
    static void downloadThread(Download download);
    static int transfer(Download& download);
    static bool isLatest(const Download& download);
    // For a download started while a stop request stood: waits until the screen has taken
    // the stopped transfer's end report (it clears the request then), at most a few seconds.
    static void awaitStopReport(Download& download);
    // Bytes the transfer may bring: the announced length less what is on disk, or the
    // settings' download ceiling less it when the server announces none.
    static std::int64_t allowedBytes(const Download& download);
    static bool enoughSpace(const Download& download, std::int64_t allowed);
    static bool openFile(Download& download);
    // Closes the file if it was opened; false when its last bytes could not be written.
    static bool closeFile(Download& download);
};

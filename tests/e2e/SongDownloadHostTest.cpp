// Downloads of a song only the server has, as a player meets them: vonaro-headless against the
// real vonaro-server behind a proxy that records every request and can hold an answer in the
// middle. A music file cut at 40 % asks to be finished and is resumed from 40 %; Back while
// the music file downloads hides the indicator and asks whether to stop, and the restart
// resumes behind the bytes the stopped transfer wrote. Both end byte-identical to the server.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DumpFiles.h"
#include "HeadlessProcess.h"
#include "ServerProcess.h"
#include "SongFiles.h"
#include "support/HoldingProxy.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

using nlohmann::json;
using testsupport::FileRequest;

const std::string kContent = VONARO_SOURCE_DIR "/server/content/";
constexpr int kFinishText = 7;
constexpr int kStopText = 15;
// The stdio buffer the download writes through: a file shows bytes on disk once more than
// this has been received.
constexpr std::int64_t kWriteBuffer = 256 * 1024;

// Taps of a first launch up to the download dialog of the chooser's third song, the one only
// the server has (the tour's taps), then its first button; design points, one event a line.
const std::vector<std::string> kToTheDownload = {
    "2.5 began 0 390 200", "2.55 ended 0 390 200",  // start
    "3.5 began 0 600 147", "3.55 ended 0 600 147",  // the third song to the middle
    "4.0 began 0 520 240", "4.05 ended 0 520 240",  // chosen: the dialog
};
const std::vector<std::string> kAccept = {"4.5 began 0 300 200", "4.55 ended 0 300 200"};
// The stop dialog's second button: go on.
const std::vector<std::string> kRestart = {"5.3 began 0 500 200", "5.35 ended 0 500 200"};

bool shows(const json& dump, const std::function<bool(const json&)>& match) {
    return !findNode(dump["scene"], [&](const json& n) { return n.value("shown", false) && match(n); }).is_null();
}
bool showsClass(const json& dump, const std::string& name) {
    return shows(dump, [&](const json& n) { return n.value("class", "") == name; });
}
// The texts of the labels under `node`, in tree order, joined.
std::string textsUnder(const json& node) {
    std::string texts = node.value("text", "");
    if (node.contains("children"))
        for (const json& child : node["children"]) texts += textsUnder(child);
    return texts;
}

// Whether a shown dialog says text `number` of the texts the server sent (in its lines).
bool dialogAsks(const json& dump, int number) {
    std::string text;
    for (const json& row : dump["tables"]["GlobalData::zh_cn"]) {
        if (row.size() > 1 && row[0] == std::to_string(number)) text = row[1];
    }
    const json dialog = findNode(dump["scene"], [](const json& n) {
        return n.value("class", "") == "MyDialog" && n.value("shown", false);
    });
    return !text.empty() && !dialog.is_null() && textsUnder(dialog) == text;
}

std::int64_t sizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// Waits until `folder/name` holds at least `bytes`, woken by the writes the kernel reports
// in the folder (the file may not exist yet); false if that does not happen within 60 s.
bool waitForSize(const std::string& folder, const std::string& name, std::int64_t bytes) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    const std::string path = folder + "/" + name;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    if (inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE) >= 0) {
        while (sizeOf(path) < bytes) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
            pollfd ready{watch, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
            char events[4096];
            [[maybe_unused]] const ssize_t drained = ::read(watch, events, sizeof events);
        }
    }
    ::close(watch);
    return sizeOf(path) >= bytes;
}

class SongDownloadHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (ServerProcess::binary().empty()) GTEST_SKIP() << "this build has no game server";
        server = std::make_unique<ServerProcess>(temp_ / "server", 60, std::vector<std::string>{"--allow-autoplay"});
        ASSERT_TRUE(server->started()) << server->output();
        proxy = std::make_unique<testsupport::HoldingProxy>(server->base());
        std::filesystem::create_directories(cache());
    }
    std::vector<std::string> hostArgs(const std::string& touches, const std::string& seconds) const {
        return {"--audio", "null",       "--resources", resourcesDir(), "--cache-dir", cache(),
                "--data-dir", temp_ / "data", "--server", proxy->base(), "--no-render",  "--touches",
                touches,   "--seconds",  seconds, "--verbose"};
    }
    [[nodiscard]] std::string cache() const { return temp_ / "cache"; }
    [[nodiscard]] std::string file(const std::string& name) const { return temp_ / name; }
    // The GETs of `name` that passed the proxy.
    [[nodiscard]] std::vector<FileRequest> gets(const std::string& name) const {
        std::vector<FileRequest> found;
        for (const FileRequest& request : proxy->requests()) {
            if (request.method == "GET" && request.path == "/vonaro/resources/" + name) found.push_back(request);
        }
        return found;
    }

    TempFolder temp_;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<testsupport::HoldingProxy> proxy;
};

// The server's own song: morning_trail (its music file, then its game data file).
const std::string kMusic = "morning_trail.mp3";
const std::string kData = "morning_trail.dat";

TEST_F(SongDownloadHostTest, AMusicFileCutAtFortyPercentAsksToFinishAndResumesFromThere) {
    const std::string music = readFile(kContent + kMusic);
    ASSERT_FALSE(music.empty());
    const std::size_t forty = music.size() * 2 / 5;
    std::ofstream(cache() + "/" + kMusic, std::ios::binary) << music.substr(0, forty);
    {
        std::ofstream touches(file("touches.txt"));
        for (const auto& lines : {kToTheDownload, kAccept})
            for (const std::string& line : lines) touches << line << "\n";
    }
    std::vector<std::string> args = hostArgs(file("touches.txt"), "5.5");
    args.insert(args.end(), {"--dump", "4.4:" + file("asked.json"), "--dump", "5.4:" + file("done.json")});
    const HostRun host = runHeadless(args);
    ASSERT_EQ(host.exitCode, 0) << host.transcript();

    EXPECT_TRUE(dialogAsks(readDump(file("asked.json")), kFinishText)) << "the cut file asks to be finished";
    const std::vector<FileRequest> asked = gets(kMusic);
    ASSERT_EQ(asked.size(), 1u) << host.transcript();
    EXPECT_EQ(asked[0].rangeStart, static_cast<std::int64_t>(forty)) << "resumed from 40 %";
    EXPECT_EQ(readFile(cache() + "/" + kMusic), music);
    EXPECT_EQ(readFile(cache() + "/" + kData), readFile(kContent + kData));
    EXPECT_FALSE(showsClass(readDump(file("done.json")), "Loading")) << "the indicator is gone at the end";
}

TEST_F(SongDownloadHostTest, BackDuringTheMusicFileStopsItAndTheRestartResumesBehindItsBytes) {
    const std::string music = readFile(kContent + kMusic);
    ASSERT_FALSE(music.empty());
    const auto held = static_cast<std::int64_t>(music.size() * 2 / 5);
    ASSERT_GT(held, kWriteBuffer);
    proxy->holdAnswer("/" + kMusic, held);
    std::int64_t onDiskBeforeBack = 0;
    std::string driveFailure;
    std::vector<std::string> args = hostArgs("-", "9");
    args.insert(args.end(), {"--dump", "5.0:" + file("stopping.json"), "--dump", "5.4:" + file("restarted.json"),
                             "--dump", "8.9:" + file("done.json")});

    const HostRun host = runHeadlessDriven(args, [&](HostInput& input) {
        for (const auto& lines : {kToTheDownload, kAccept})
            for (const std::string& line : lines) input.line(line);
        // The run waits at the accept tap for the next line; the transfer goes on meanwhile
        // until the proxy holds it at 40 %, and its bytes reach the disk.
        if (!proxy->waitForHold()) {
            driveFailure = "the music file's answer was never held";
            return;
        }
        if (!waitForSize(cache(), kMusic, kWriteBuffer)) {
            driveFailure = "the held bytes never reached the disk";
            return;
        }
        onDiskBeforeBack = sizeOf(cache() + "/" + kMusic);
        // Back and the restart while the answer is still held; the run goes on to 5.5 and
        // waits there.
        input.line("4.8 back");
        for (const std::string& line : kRestart) input.line(line);
        input.line("5.5");
        if (!input.awaitOutput("restarted.json at")) {
            driveFailure = "the run never reached the restart";
            return;
        }
        // The stopped transfer's next bytes meet its stop; the input ends and the run waits
        // for the downloads every frame again.
        proxy->release();
    });
    ASSERT_TRUE(driveFailure.empty()) << driveFailure << "\n" << host.transcript();
    ASSERT_EQ(host.exitCode, 0) << host.transcript();

    const json stopping = readDump(file("stopping.json"));
    EXPECT_FALSE(showsClass(stopping, "Loading")) << "Back hides the indicator";
    EXPECT_TRUE(dialogAsks(stopping, kStopText)) << "and asks whether to stop";
    EXPECT_TRUE(showsClass(readDump(file("restarted.json")), "Loading")) << "the restart shows it again";
    // The second button's line. Whether the stopped thread was still running then depends on
    // whether it had read every held byte before Back; the chooser's own test pins that case.
    EXPECT_NE(host.err.find("14-2"), std::string::npos) << "the stop dialog's second button";
    EXPECT_FALSE(showsClass(readDump(file("done.json")), "Loading")) << "gone once both files are in";

    const std::vector<FileRequest> asked = gets(kMusic);
    ASSERT_EQ(asked.size(), 2u) << host.transcript();
    EXPECT_EQ(asked[0].rangeStart, -1) << "the first transfer asks for the whole file";
    EXPECT_GE(asked[1].rangeStart, onDiskBeforeBack) << "the restart resumes behind the stopped transfer's bytes";
    EXPECT_LE(asked[1].rangeStart, held) << "and never behind bytes it did not have";
    EXPECT_EQ(readFile(cache() + "/" + kMusic), music);
    EXPECT_EQ(readFile(cache() + "/" + kData), readFile(kContent + kData));
}

}  // namespace
}  // namespace e2e

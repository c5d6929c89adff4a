// Song downloads from a game server on loopback: the whole download of one file as the song
// chooser starts it (the detached download thread, shared DNS cache, write and progress
// functions, a file in the cache), and the size check the chooser makes on the render
// thread before it offers a download (local size and a header-only request).
//   VONARO_BENCH_SERVER=http://127.0.0.1:PORT VONARO_BENCH_FILE=NAME build/bench/download_bench
// bench/download_throughput.sh starts a server with a 50 MB file and compares with curl.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Settings.h"
#include "net/DownloadBean.h"
#include "net/NetDatas.h"
#include "net/SongDownloader.h"

namespace {

struct Target {
    std::string server;
    std::string file;
    std::string cacheDir;
};

// The server and file from the environment, and a cache folder of this process; empty
// server when not configured.
const Target& target() {
    static const Target configured = [] {
        Target t;
        const char* server = std::getenv("VONARO_BENCH_SERVER");
        const char* file = std::getenv("VONARO_BENCH_FILE");
        if (server && file) {
            t.server = server;
            t.file = file;
            t.cacheDir = (std::filesystem::temp_directory_path() / ("vonaro-download-bench-" + std::to_string(::getpid())))
                             .string() + "/";
            std::filesystem::create_directories(t.cacheDir);
            engine::Settings::instance().setServerBase(t.server);
            engine::Settings::instance().setCacheDir(t.cacheDir);
        }
        return t;
    }();
    return configured;
}

void downloadWhole(benchmark::State& state) {
    const Target& t = target();
    if (t.server.empty()) {
        state.SkipWithError("set VONARO_BENCH_SERVER and VONARO_BENCH_FILE");
        return;
    }
    const std::string path = SongDownloader::localPath(t.file);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        NetDatas::retValue = 0;
        NetDatas::currState = NetDatas::kDownloadRunning;
        DownloadBean::shareBean()->percent = 0;
        state.ResumeTiming();
        SongDownloader::startDownload(t.file);
        SongDownloader::waitUntilIdle(std::chrono::minutes(10));
        if (NetDatas::retValue.load() != 0) {
            state.SkipWithError("the download failed");
            return;
        }
        bytes += SongDownloader::localSize(t.file);
    }
    state.SetBytesProcessed(bytes);
    std::filesystem::remove(path);
}
BENCHMARK(downloadWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// What checkFile costs the frame it runs in, for a song partly in the cache.
void checkFileSizes(benchmark::State& state) {
    const Target& t = target();
    if (t.server.empty()) {
        state.SkipWithError("set VONARO_BENCH_SERVER and VONARO_BENCH_FILE");
        return;
    }
    const std::string path = SongDownloader::localPath(t.file);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "x";
    for (auto _ : state) {
        const std::int64_t local = SongDownloader::localSize(t.file);
        const double remote = SongDownloader::remoteSize(t.file);
        benchmark::DoNotOptimize(local);
        benchmark::DoNotOptimize(remote);
        if (remote < 0) {
            state.SkipWithError("the server reported no size");
            return;
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(checkFileSizes)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

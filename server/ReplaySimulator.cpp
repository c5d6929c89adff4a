#include "ReplaySimulator.h"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

#include "SongCatalogue.h"
#include "Storage.h"
#include "app/ScreenMetrics.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Settings.h"
#include "net/SongRow.h"
#include "play/GameScene.h"
#include "play/PlayResult.h"
#include "play/Replay.h"
#include "play/ReplayPlayback.h"
#include "play/ReplayText.h"

namespace vonaro::server {
namespace {

// Any kind but the packaged one makes the play screen read the files from the cache folder,
// which here is the catalogue's folder: packaged and server songs alike come from there.
constexpr const char* kCachedKind = "0";
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 480;

ReplayVerdict refuse(int status, std::string reason) { return ReplayVerdict{status, std::move(reason)}; }

ResultRecord recordOf(const Grade& grade) {
    ResultRecord record;
    record.score = static_cast<int>(grade.score);
    record.maxCombo = static_cast<int>(grade.combo);
    record.misses = static_cast<int>(grade.misses);
    record.gradeMedal = static_cast<int>(grade.medalGrade);
    record.comboMedal = static_cast<int>(grade.medalCombo);
    record.hitMedal = static_cast<int>(grade.medalHit);
    return record;
}

// Why the replay does not belong to the song, or empty.
std::string songMismatch(const Replay& replay, const Song& song) {
    if (replay.songId() != song.id) return "the replay is of another song than song_id";
    if (replay.songRow.size() < SongRow::kFieldCount || replay.songRow[SongRow::kDataFile] != song.dataFile)
        return "the replay names another game data file than the song's";
    if (replay.frames.size() > ReplaySimulator::kMaxFrames)
        return "the replay has more than " + std::to_string(ReplaySimulator::kMaxFrames) + " frames";
    return {};
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plays the replay to its result on the game thread; none with `failure` set when the play
// screen refuses it or its frames end first.
std::optional<ResultRecord> playAgain(Replay replay, std::string& failure) {
    GameScene::clearLastResult();
    {
        ReplayPlayback playback(std::move(replay));
        if (playback.begin(failure)) {
            while (!GameScene::lastResult() && playback.step()) {
            }
            if (!GameScene::lastResult()) failure = "its frames end before the game's result";
        }
    }
    // Nothing of this game stays on the screen until the next check.
    engine::Director* director = engine::Director::getInstance();
    director->replaceScene(engine::Scene::create());
    director->mainLoop(0.f);
    if (!GameScene::lastResult()) return std::nullopt;
    return GameScene::lastResult()->record;
}

}  // namespace

ReplaySimulator::ReplaySimulator(const SongCatalogue& catalogue, std::string gameResources, std::string workDir,
                                 size_t queueLimit)
    : catalogue_(catalogue),
      gameResources_(std::move(gameResources)),
      workDir_(std::move(workDir)),
      queueLimit_(queueLimit) {
    for (const Song& song : catalogue_.songs()) {
        if (const auto bytes = readFile(catalogue_.folder() + "/" + song.dataFile))
            dataHashes_[song.dataFile] = Replay::hashData(*bytes);
    }
    // The game thread takes no process signals: the server's stop signal goes to the thread
    // that waits for it.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    thread_ = std::thread([this] { gameThread(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

ReplaySimulator::~ReplaySimulator() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
}

ReplayVerdict ReplaySimulator::verify(std::string_view replayText, const Song& song, const Grade& grade) {
    if (replayText.size() > ReplayText::kMaxTextBytes)
        return refuse(413, "field replay is longer than " + std::to_string(ReplayText::kMaxTextBytes) + " bytes");
    const auto bytes = ReplayText::decode(replayText);
    if (!bytes) return refuse(400, "field replay is not base64url text");
    std::string error;
    auto replay = Replay::decode(*bytes, error);
    if (!replay) return refuse(400, "field replay: " + error);
    if (std::string mismatch = songMismatch(*replay, song); !mismatch.empty()) return refuse(400, std::move(mismatch));
    const auto hash = dataHashes_.find(song.dataFile);
    if (hash == dataHashes_.end()) return refuse(500, "the server cannot read the song's game data file");
    if (hash->second != replay->dataHash) return refuse(400, "the replay was played with another game data file");

    replay->songRow[SongRow::kMusicFile] = song.musicFile;
    replay->songRow[SongRow::kKind] = kCachedKind;
    std::optional<ResultRecord> played;
    std::string failure = "the game stopped on an error";
    const bool ran = runOnGameThread([&] { played = playAgain(std::move(*replay), failure); });
    if (!ran) return refuse(503, "too many replays are being checked; send the grade again later");
    if (!played) return refuse(400, "the replay cannot be played: " + failure);
    if (*played != recordOf(grade)) return refuse(400, "the replay's result is " + played->describe() + ", not the grade's");
    return {};
}

bool ReplaySimulator::runOnGameThread(Job job) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (jobs_.size() >= queueLimit_) return false;
        jobs_.push_back([&job, &done] {
            try {
                job();
            } catch (const std::exception&) {
                // The caller's result stays empty and says so.
            }
            done.set_value();
        });
    }
    queued_.notify_one();
    finished.wait();
    return true;
}

void ReplaySimulator::gameThread() {
    startGame();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
    engine::Director::resetInstance();
}

void ReplaySimulator::startGame() const {
    engine::setLogSink([](const std::string&) {});
    std::error_code ignored;
    std::filesystem::create_directories(workDir_, ignored);
    engine::Settings& settings = engine::Settings::instance();
    settings.setResourcesDir(gameResources_);
    settings.setCacheDir(catalogue_.folder() + "/");
    settings.setDataDir(workDir_ + "/");
    engine::AudioEngine::instance().useNullBackend();
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(kDesignWidth, kDesignHeight);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::ShowAll);
    updateScreenMetrics();
}

}  // namespace vonaro::server

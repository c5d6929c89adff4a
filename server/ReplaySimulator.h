#pragma once
// Checks grades by playing their replays again: the game's play screen and notes run
// headless in this process (no drawing, no audio, no window), from the recorded random
// state, frame steps and touches, and the result they make must be the grade's. Before any
// game runs, the replay must decode within its bounds, name the grade's song and its game
// data file, hold at most kMaxFrames frames, and carry the SHA-256 of the server's own copy
// of that file (taken once at start), so a game played with another file is refused.
//
// The game keeps its state in process-wide singletons, so every game runs on one thread of
// the simulator's own, one after the other. Request threads queue a replay and wait for its
// result; at most `queueLimit` wait, a further one is refused at once (503). The simulator
// reads song files from the catalogue's folder and pictures from `gameResources`, and keeps
// the game's own files (settings) in `workDir`.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "ReplayVerifier.h"

namespace vonaro::server {

class SongCatalogue;

class ReplaySimulator : public ReplayVerifier {
public:
    // About 25 minutes at 60 frames a second, 10 at 144: longer than any song with its
    // count-down; bounds a check to a fraction of a second of CPU.
    static constexpr size_t kMaxFrames = 90000;
    static constexpr size_t kDefaultQueueLimit = 64;

    ReplaySimulator(const SongCatalogue& catalogue, std::string gameResources, std::string workDir,
                    size_t queueLimit = kDefaultQueueLimit);
    ~ReplaySimulator() override;
    ReplaySimulator(const ReplaySimulator&) = delete;
    ReplaySimulator& operator=(const ReplaySimulator&) = delete;

    ReplayVerdict verify(std::string_view replayText, const Song& song, const Grade& grade) override;

private:
    using Job = std::function<void()>;

    // Runs `job` on the game thread and waits for it; false when the queue is full.
    bool runOnGameThread(Job job);
    void gameThread();
    void startGame() const;

    const SongCatalogue& catalogue_;
    std::string gameResources_;
    std::string workDir_;
    size_t queueLimit_;
    std::unordered_map<std::string, std::array<uint8_t, 32>> dataHashes_;  // by data file name

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vonaro::server

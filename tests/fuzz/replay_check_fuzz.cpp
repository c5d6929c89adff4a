// The server's replay check as a checker's forked copy runs it: any bytes that decode as a
// replay are held to the rules (ReplayRules) against the song they name, with the hash of the
// server's own game data file put in (so mutated touches and frames reach the play screen
// rather than stopping at the hash), and a replay the rules let through is played to its
// end (HeadlessGame). The check keeps within its bounds: a refusal is a 4xx with a reason, a
// played replay gives a result or a failure, never a crash or a hang (libFuzzer's -timeout).
// In process, so libFuzzer sees the game's coverage; the server's fork only adds isolation.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "ReplayRules.h"
#include "SongCatalogue.h"
#include "app/HeadlessGame.h"
#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"
#include "replay/Replay.h"

namespace {

using namespace vonaro::server;

struct Checker {
    SongCatalogue catalogue;
    std::map<std::string, ReplayExpectation> expectations;  // by song id, as the server sends them
};

Checker& checker() {
    static Checker* made = [] {
        std::string error;
        auto catalogue = SongCatalogue::load(VONARO_SERVER_CONTENT_DIR, error);
        if (!catalogue) std::abort();
        auto* c = new Checker{std::move(*catalogue), {}};
        for (const Song& song : c->catalogue.songs()) {
            std::ifstream in(c->catalogue.folder() + "/" + song.dataFile, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            c->expectations[song.id] = ReplayExpectation{song.id,          song.dataFile, song.musicFile,
                                                         Replay::hashData(bytes), std::nullopt, song.noteCeiling,
                                                         false};
        }
        const auto work = std::filesystem::temp_directory_path() / ("replay-check-fuzz-" + std::to_string(getpid()));
        HeadlessGame::start({c->catalogue.folder(), VONARO_GAME_RESOURCES_DIR, work.string()});
        return c;
    }();
    return *made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::installImageCodecs();
    engine::installTtfText();
    checker();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto replay = Replay::decode(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!replay) return 0;
    const auto expected = checker().expectations.find(replay->songId());
    if (expected == checker().expectations.end()) return 0;
    replay->dataHash = expected->second.dataHash;
    if (const auto refusal = ReplayRules::refusal(*replay, expected->second)) {
        if (refusal->status < 400 || refusal->status >= 500 || refusal->reason.empty()) std::abort();
        return 0;
    }
    if (replay->frames.size() > ReplayRules::kMaxFrames) std::abort();
    std::string failure;
    if (!HeadlessGame::play(std::move(*replay), expected->second.musicFile, failure) && failure.empty()) std::abort();
    return 0;
}

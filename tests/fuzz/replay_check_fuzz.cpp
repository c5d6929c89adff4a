// The server's replay check: any bytes that decode as a replay are given to the replay
// simulator with the hash of the server's own game data file put in (so mutated touches and
// frames reach the play screen rather than stopping at the hash), as the replay of a grade
// of the song it names. The check answers within its bounds: a verdict, accepted or refused
// with a 4xx and a reason, never a crash, a hang (libFuzzer's -timeout) or a server failure.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "ReplaySimulator.h"
#include "SongCatalogue.h"
#include "Storage.h"
#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"
#include "play/Replay.h"
#include "play/ReplayText.h"

namespace {

using namespace vonaro::server;

struct Checker {
    SongCatalogue catalogue;
    std::unique_ptr<ReplaySimulator> simulator;
    std::map<std::string, Sha256::Digest> dataHashes;  // by song id
};

Checker& checker() {
    static Checker* made = [] {
        std::string error;
        auto catalogue = SongCatalogue::load(VONARO_SERVER_CONTENT_DIR, error);
        if (!catalogue) std::abort();
        auto* c = new Checker{std::move(*catalogue), nullptr, {}};
        const auto work = std::filesystem::temp_directory_path() / ("replay-check-fuzz-" + std::to_string(getpid()));
        c->simulator = std::make_unique<ReplaySimulator>(c->catalogue, VONARO_GAME_RESOURCES_DIR, work.string());
        for (const Song& song : c->catalogue.songs()) {
            std::ifstream in(c->catalogue.folder() + "/" + song.dataFile, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            c->dataHashes[song.id] = Replay::hashData(bytes);
        }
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
    Checker& c = checker();
    const Song* song = c.catalogue.find(replay->songId());
    if (song == nullptr) return 0;
    replay->dataHash = c.dataHashes.at(song->id);
    Grade grade;
    grade.songId = song->id;
    const ReplayVerdict verdict = c.simulator->verify(ReplayText::encode(replay->encode()), *song, grade);
    if (!verdict.accepted() && (verdict.status < 400 || verdict.status >= 500 || verdict.reason.empty())) std::abort();
    return 0;
}

#include "ReplaySimulator.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "SongCatalogue.h"
#include "Storage.h"
#include "net/SongRow.h"
#include "play/PlayResult.h"
#include "play/Replay.h"
#include "play/ReplayText.h"

namespace vonaro::server {
namespace {

// Any kind but the packaged one makes the play screen read the files from the cache folder,
// which for the checkers is the catalogue's folder: packaged and server songs alike come from
// there.
constexpr const char* kCachedKind = "0";

ReplayVerdict refuse(int status, std::string reason) { return ReplayVerdict{status, std::move(reason), 0}; }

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
    return {};
}

// Why the replay costs more to play than a real game of the song can, or empty.
std::string overBounds(const Replay& replay, const Song& song) {
    if (replay.frames.size() > ReplaySimulator::kMaxFrames)
        return "the replay has more than " + std::to_string(ReplaySimulator::kMaxFrames) + " frames";
    const auto notes = static_cast<size_t>(std::max<int64_t>(song.noteCeiling, 0));
    const size_t touchLimit = notes * ReplaySimulator::kTouchesPerNote + ReplaySimulator::kTouchAllowance;
    if (replay.touches.size() > touchLimit)
        return "the replay has more than " + std::to_string(touchLimit) + " touch batches, more than the song's " +
               std::to_string(notes) + " notes can use";
    size_t inFrame = 0;
    for (size_t i = 0; i < replay.touches.size(); ++i) {
        inFrame = i > 0 && replay.touches[i].frame == replay.touches[i - 1].frame ? inFrame + 1 : 1;
        if (inFrame > ReplaySimulator::kTouchesPerFrame)
            return "the replay has more than " + std::to_string(ReplaySimulator::kTouchesPerFrame) +
                   " touch batches in frame " + std::to_string(replay.touches[i].frame);
    }
    return {};
}

bool playedByTheBuiltInPlayer(const Replay& replay) {
    for (const ReplayTouch& touch : replay.touches)
        if (touch.inFrame) return true;
    return false;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ReplaySimulator::ReplaySimulator(const SongCatalogue& catalogue, Settings settings)
    : catalogue_(catalogue), allowAutoplay_(settings.allowAutoplay), pool_(std::move(settings.pool)) {
    for (const Song& song : catalogue_.songs()) {
        if (const auto bytes = readFile(catalogue_.folder() + "/" + song.dataFile))
            dataHashes_[song.dataFile] = Replay::hashData(*bytes);
    }
}

ReplayVerdict ReplaySimulator::verify(std::string_view replayText, const Song& song, const Grade& grade,
                                      const std::optional<GameSeed>& seed) {
    if (replayText.size() > ReplayText::kMaxTextBytes)
        return refuse(413, "field replay is longer than " + std::to_string(ReplayText::kMaxTextBytes) + " bytes");
    const auto bytes = ReplayText::decode(replayText);
    if (!bytes) return refuse(400, "field replay is not base64url text");
    std::string error;
    auto replay = Replay::decode(*bytes, error);
    if (!replay) return refuse(400, "field replay: " + error);
    if (std::string mismatch = songMismatch(*replay, song); !mismatch.empty()) return refuse(400, std::move(mismatch));
    if (std::string over = overBounds(*replay, song); !over.empty()) return refuse(413, std::move(over));
    const auto hash = dataHashes_.find(song.dataFile);
    if (hash == dataHashes_.end()) return refuse(500, "the server cannot read the song's game data file");
    if (hash->second != replay->dataHash) return refuse(400, "the replay was played with another game data file");
    if (seed && replay->randomState != *seed)
        return refuse(403, "the replay was not played with its game ticket's seed (a copied or another game's replay)");
    if (!allowAutoplay_ && playedByTheBuiltInPlayer(*replay))
        return refuse(403, "the replay was played by the built-in player, which this server does not rank");

    replay->songRow[SongRow::kMusicFile] = song.musicFile;
    replay->songRow[SongRow::kKind] = kCachedKind;
    const ReplayCheckerPool::Answer answer = pool_.check(replay->encode());
    using Kind = ReplayCheckerPool::Answer::Kind;
    switch (answer.kind) {
    case Kind::Busy:
        return ReplayVerdict{503, "too many replays are being checked; send the grade again later", kRetryAfterSeconds};
    case Kind::Failed: return refuse(500, "the replay could not be checked: " + answer.reason);
    case Kind::Refused: return refuse(400, "the replay cannot be played: " + answer.reason);
    case Kind::Played: break;
    }
    if (answer.result.record != recordOf(grade))
        return refuse(400, "the replay's result is " + answer.result.record.describe() + ", not the grade's");
    return {};
}

}  // namespace vonaro::server

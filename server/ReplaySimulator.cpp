#include "ReplaySimulator.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "ReplayRules.h"
#include "SongCatalogue.h"
#include "Storage.h"
#include "play/PlayResult.h"
#include "replay/Replay.h"
#include "replay/ReplayText.h"

namespace vonaro::server {
namespace {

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
    auto bytes = ReplayText::decode(replayText);
    if (!bytes) return refuse(400, "field replay is not base64url text");
    const auto hash = dataHashes_.find(song.dataFile);
    if (hash == dataHashes_.end()) return refuse(500, "the server cannot read the song's game data file");
    ReplayExpectation expected{song.id, song.dataFile, song.musicFile, hash->second, seed, song.noteCeiling,
                               allowAutoplay_};
    std::vector<std::string> request{std::move(*bytes)};
    for (std::string& field : expected.fields()) request.push_back(std::move(field));

    const ReplayCheckerPool::Answer answer = pool_.check(request);
    using Kind = ReplayCheckerPool::Answer::Kind;
    switch (answer.kind) {
    case Kind::Busy:
        return ReplayVerdict{503, "too many replays are being checked; send the grade again later", kRetryAfterSeconds};
    case Kind::Failed: return refuse(500, "the replay could not be checked: " + answer.reason);
    case Kind::Refused: return refuse(answer.status, answer.reason);
    case Kind::Played: break;
    }
    if (answer.result.record != recordOf(grade))
        return refuse(400, "the replay's result is " + answer.result.record.describe() + ", not the grade's");
    return {};
}

}  // namespace vonaro::server

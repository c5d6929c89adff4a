/*
 * Decides whether a replay may be played for a grade, and carries the expected values across the
 * checker's channel as text. fields() and fromFields() are a pair: the order, the number of fields
 * and the "-" for no seed must change in both together. refusal() applies the rules one after
 * another and the first one broken gives the status and the reason.
 */
#include "ReplayRules.h"

#include <algorithm>
#include <cstdio>

#include "net/SongRow.h"

namespace vonaro::server {
namespace {

std::string hex(const uint8_t* bytes, size_t size) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        // High half first: the byte 175 becomes "af".
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 15]);
    }
    return text;
}

bool unhex(const std::string& text, uint8_t* bytes, size_t size) {
    // The exact length keeps every offset below inside the text. On failure `bytes` may be partly
    // filled, and fromFields() then drops the whole expectation.
    if (text.size() != 2 * size) return false;
    for (size_t i = 0; i < size; ++i) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + 2 * i, "%2x", &value) != 1) return false;
        bytes[i] = static_cast<uint8_t>(value);
    }
    return true;
}

std::optional<ReplayRefusal> refuse(int status, std::string reason) { return ReplayRefusal{status, std::move(reason)}; }

std::optional<ReplayRefusal> overBounds(const Replay& replay, const ReplayExpectation& expected) {
    if (replay.frames.size() > ReplayRules::kMaxFrames)
        return refuse(413, "the replay has more than " + std::to_string(ReplayRules::kMaxFrames) + " frames");
    // A negative ceiling counts as 0, as the cast would otherwise make it huge. For 500 notes the
    // limit is 500 * 64 + 256 = 32256 batches.
    const auto notes = static_cast<size_t>(std::max<int64_t>(expected.noteCeiling, 0));
    const size_t touchLimit = notes * ReplayRules::kTouchesPerNote + ReplayRules::kTouchAllowance;
    if (replay.touches.size() > touchLimit)
        return refuse(413, "the replay has more than " + std::to_string(touchLimit) +
                               " touch batches, more than the song's " + std::to_string(notes) + " notes can use");
    size_t inFrame = 0;
    for (size_t i = 0; i < replay.touches.size(); ++i) {
        // Counts a run of neighbouring batches with the same frame: frames 5, 5, 7 give 1, 2, 1.
        // The first batch has no predecessor, hence the test of `i`.
        inFrame = i > 0 && replay.touches[i].frame == replay.touches[i - 1].frame ? inFrame + 1 : 1;
        if (inFrame > ReplayRules::kTouchesPerFrame)
            return refuse(413, "the replay has more than " + std::to_string(ReplayRules::kTouchesPerFrame) +
                                   " touch batches in frame " + std::to_string(replay.touches[i].frame));
    }
    return std::nullopt;
}

bool playedByTheBuiltInPlayer(const Replay& replay) {
    // One such batch is enough; a replay without touches passes.
    return std::any_of(replay.touches.begin(), replay.touches.end(), [](const ReplayTouch& t) { return t.inFrame; });
}

}  // namespace

std::vector<std::string> ReplayExpectation::fields() const {
    // Room for three words of four digits and the closing zero: the seed 1, 42, 65535 becomes
    // "0001002affff".
    char seedText[13] = "-";
    if (seed) std::snprintf(seedText, sizeof seedText, "%04x%04x%04x", (*seed)[0], (*seed)[1], (*seed)[2]);
    return {songId, dataFile, musicFile, hex(dataHash.data(), dataHash.size()), seedText,
            std::to_string(noteCeiling), allowAutoplay ? "1" : "0"};
}

std::optional<ReplayExpectation> ReplayExpectation::fromFields(const std::vector<std::string>& fields) {
    if (fields.size() != 7) return std::nullopt;
    ReplayExpectation expected;
    expected.songId = fields[0];
    expected.dataFile = fields[1];
    expected.musicFile = fields[2];
    if (!unhex(fields[3], expected.dataHash.data(), expected.dataHash.size())) return std::nullopt;
    if (fields[4] != "-") {
        uint8_t words[6];
        if (!unhex(fields[4], words, sizeof words)) return std::nullopt;
        // Each word is rebuilt high byte first, as "%04x" wrote it: the bytes 1 and 2 give 258.
        expected.seed = {static_cast<uint16_t>(words[0] << 8 | words[1]), static_cast<uint16_t>(words[2] << 8 | words[3]),
                         static_cast<uint16_t>(words[4] << 8 | words[5])};
    }
    // Digits only and at most 12 of them, so std::stoll cannot throw and the touch limit made from
    // the number stays far inside 64 bits (999999999999 * 64 is about 6.4e13).
    if (fields[5].empty() || fields[5].size() > 12 || fields[5].find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    expected.noteCeiling = std::stoll(fields[5]);
    // Any other text than "1" means not allowed, the stricter reading.
    expected.allowAutoplay = fields[6] == "1";
    return expected;
}

std::optional<ReplayRefusal> ReplayRules::refusal(const Replay& replay, const ReplayExpectation& expected) {
    if (replay.songId() != expected.songId) return refuse(400, "the replay is of another song than song_id");
    // The row's size is tested first, because a shorter row may have no data file field to index.
    if (replay.songRow.size() < SongRow::kFieldCount || replay.songRow[SongRow::kDataFile] != expected.dataFile)
        return refuse(400, "the replay names another game data file than the song's");
    // The counts are tested before the built-in player's rule, which walks through the touches.
    if (auto over = overBounds(replay, expected)) return over;
    if (replay.dataHash != expected.dataHash) return refuse(400, "the replay was played with another game data file");
    if (expected.seed && replay.randomState != *expected.seed)
        return refuse(403, "the replay was not played with its game ticket's seed (a copied or another game's replay)");
    if (!expected.allowAutoplay && playedByTheBuiltInPlayer(replay))
        return refuse(403, "the replay was played by the built-in player, which this server does not rank");
    return std::nullopt;
}

}  // namespace vonaro::server

#include "play/PlayResult.h"

#include <cstdio>

namespace {
constexpr const char* kRecordFormat = "score=%d max_combo=%d misses=%d medals=%d,%d,%d";
constexpr const char* kOutcomeFormat = " win=%d notes=%d";
}  // namespace

std::string ResultRecord::describe() const {
    char text[128];
    std::snprintf(text, sizeof text, kRecordFormat, score, maxCombo, misses, gradeMedal, comboMedal, hitMedal);
    return text;
}

std::string PlayResult::describe() const {
    char outcome[48];
    std::snprintf(outcome, sizeof outcome, kOutcomeFormat, win ? 1 : 0, notes);
    return record.describe() + outcome;
}

std::optional<PlayResult> PlayResult::parse(const std::string& text) {
    PlayResult result;
    ResultRecord& r = result.record;
    int win = -1;
    int consumed = 0;
    const std::string format = std::string(kRecordFormat) + kOutcomeFormat + "%n";
    const int read = std::sscanf(text.c_str(), format.c_str(), &r.score, &r.maxCombo, &r.misses, &r.gradeMedal,
                                 &r.comboMedal, &r.hitMedal, &win, &result.notes, &consumed);
    if (read != 8 || static_cast<size_t>(consumed) != text.size() || (win != 0 && win != 1)) return std::nullopt;
    result.win = win == 1;
    return result;
}

#pragma once
// The game data file's fixed records and section records under their names: what the play
// screen's rules read instead of positions in the number table. Plain values, taken from a
// table that passed GameData::validate.

#include <array>

#include "play/GameData.h"

// Limits of a ratio for medal levels 0, 1 and 2.
using MedalThresholds = std::array<float, 3>;

struct GameRules {
    // Record 0: health.
    float maxHealth = 0;
    float startHealth = 0;
    float healthPerHit = 0;
    float healthPerOrderError = 0;
    float healthPerMiss = 0;
    // Records 1 to 3: medal thresholds of the hit, combo and score ratios.
    MedalThresholds hitThresholds{};
    MedalThresholds comboThresholds{};
    MedalThresholds scoreThresholds{};
    // Record 4: score rules and song length.
    float tailTime = 0;
    int scorePerHit = 0;
    int comboBonus = 0;
    float doubleScoreDuration = 0;
    float musicEndTime = 0;
    int sectionCount = 0;

    static GameRules fromTable(const GameDataTable& datas);
    // The thresholds of record 1, 2 or 3 of any table (0 where a field is absent).
    static MedalThresholds thresholdsOf(const GameDataTable& datas, int record);
};

// One section record as the play loop reads it when the section becomes current.
struct SectionRecord {
    float start = 0;
    float end = 0;   // when the next section takes over
    int span = 0;    // seconds the notes spread over; a spinner's count-down
    int beats = 0;
    int kind = 0;    // GameData::kKindSingles, kKindGroups, kKindSpinner, or no notes
    int group = 0;   // notes per group of a group section

    // Record `index` of the table, fields truncated toward zero where the rules use whole
    // numbers; absent fields read 0.
    static SectionRecord fromTable(const GameDataTable& datas, int index);
};

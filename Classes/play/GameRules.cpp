#include "play/GameRules.h"

namespace {
constexpr int kHealthRecord = 0;
constexpr int kHitThresholdRecord = 1;
constexpr int kComboThresholdRecord = 2;
constexpr int kScoreThresholdRecord = 3;
constexpr int kRulesRecord = 4;
}  // namespace

GameRules GameRules::fromTable(const GameDataTable& datas) {
    auto field = [&datas](int record, int index) { return GameData::at(datas, record, index); };
    GameRules rules;
    rules.maxHealth = field(kHealthRecord, 0);
    rules.startHealth = field(kHealthRecord, 1);
    rules.healthPerHit = field(kHealthRecord, 2);
    rules.healthPerOrderError = field(kHealthRecord, 3);
    rules.healthPerMiss = field(kHealthRecord, 4);
    rules.hitThresholds = thresholdsOf(datas, kHitThresholdRecord);
    rules.comboThresholds = thresholdsOf(datas, kComboThresholdRecord);
    rules.scoreThresholds = thresholdsOf(datas, kScoreThresholdRecord);
    rules.tailTime = field(kRulesRecord, 0);
    rules.scorePerHit = GameData::truncate(field(kRulesRecord, 1));
    rules.comboBonus = GameData::truncate(field(kRulesRecord, 2));
    rules.doubleScoreDuration = field(kRulesRecord, 3);
    rules.musicEndTime = field(kRulesRecord, 4);
    rules.sectionCount = GameData::truncate(field(kRulesRecord, 5));
    return rules;
}

MedalThresholds GameRules::thresholdsOf(const GameDataTable& datas, int record) {
    return {GameData::at(datas, record, 0), GameData::at(datas, record, 1), GameData::at(datas, record, 2)};
}

SectionRecord SectionRecord::fromTable(const GameDataTable& datas, int index) {
    SectionRecord section;
    section.start = GameData::at(datas, index, 0);
    section.end = GameData::at(datas, index, 1);
    section.span = GameData::truncate(GameData::at(datas, index, 2));
    section.beats = GameData::truncate(GameData::at(datas, index, 3));
    section.kind = GameData::truncate(GameData::at(datas, index, 4));
    section.group = GameData::truncate(GameData::at(datas, index, 5));
    return section;
}

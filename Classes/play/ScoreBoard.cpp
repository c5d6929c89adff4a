#include "play/ScoreBoard.h"

#include <algorithm>

namespace {

// A ratio of two figures; 0 when there is nothing to measure against.
float ratioOf(double part, double whole) { return whole > 0 ? static_cast<float>(part / whole) : 0.f; }

}  // namespace

void ScoreBoard::reset(const GameRules& newRules) {
    rules = newRules;
    score = 0;
    combo = maxCombo = hits = misses = orderErrors = highestHitId = 0;
    doubleScoreMode = 0;
    doubleScoreTime = 0;
}

bool ScoreBoard::isHitOrderError(int id) {
    if (id < highestHitId) return true;
    highestHitId = id;
    return false;
}

void ScoreBoard::report(HitResult result, float ratio) {
    switch (result) {
    case HitResult::HIT:
        hit(ratio);
        break;
    case HitResult::MISS:
        miss();
        break;
    case HitResult::ORDER_ERROR:
        orderError();
        break;
    }
}

void ScoreBoard::hit(float ratio) {
    ++hits;
    ++combo;
    view_->showCombo(true);
    view_->changeHealth(rules.healthPerHit);
    addScore((doubled() ? 2.f : 1.f) * static_cast<float>(rules.scorePerHit) * ratio);
}

void ScoreBoard::miss() {
    ++misses;
    addComboScore();
    view_->changeHealth(-rules.healthPerMiss);
}

void ScoreBoard::orderError() {
    ++orderErrors;
    addComboScore();
    view_->changeHealth(-rules.healthPerOrderError);
}

void ScoreBoard::addComboScore() {
    if (combo > 0 && combo < kComboShownOnHit) view_->showCombo(false);
    if (combo > 2) {
        const double bonus = static_cast<double>(combo) * rules.comboBonus;
        addScore(static_cast<float>(doubled() ? 2 * bonus : bonus));
    }
    maxCombo = std::max(maxCombo, combo);
    combo = 0;
}

void ScoreBoard::awardSpinner(float turnsTurned) {
    const int turns = GameData::truncate(turnsTurned);
    addScore(static_cast<float>(static_cast<double>(turns) * rules.scorePerHit));
    view_->changeHealth(static_cast<float>(turns) * kSpinnerHealthPerTurn);
    if (turns < kSpinnerComboCap) {
        combo += turns;
        addComboScore();
    } else {
        combo += kSpinnerComboCap;
    }
    doubleScoreMode = 1;
}

void ScoreBoard::advanceDoubleScore(float dt) {
    if (!doubled()) return;
    if (doubleScoreTime > rules.doubleScoreDuration) doubleScoreMode = 0;
    else doubleScoreTime += dt;
}

ResultRecord ScoreBoard::computeResult(int notes) {
    if (combo > maxCombo) {
        maxCombo = combo;
        addScore(static_cast<float>(static_cast<double>(combo) * rules.comboBonus));
    }
    const float hitRatio = ratioOf(hits, notes);
    const float comboRatio = ratioOf(maxCombo, notes);
    const float scoreRatio = ratioOf(static_cast<double>(score), static_cast<double>(rules.scorePerHit) * notes);
    return {GameData::truncate(score),
            maxCombo,
            misses + orderErrors,
            getLevel(scoreRatio, rules.scoreThresholds),
            getLevel(comboRatio, rules.comboThresholds),
            getLevel(hitRatio, rules.hitThresholds)};
}

int ScoreBoard::getLevel(float value, const MedalThresholds& thresholds) {
    for (int level = 0; level < 3; ++level)
        if (value >= thresholds[static_cast<size_t>(level)]) return level;
    return 3;
}

bool ScoreBoard::showsCombo(bool onHit, int combo) { return !onHit || combo >= kComboShownOnHit; }

void ScoreBoard::addScore(float points) {
    score += points;
    view_->setScore(score);
}

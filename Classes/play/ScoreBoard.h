#pragma once
// The play screen's score rules without a screen: score, combo chain, the counters of hits,
// misses and order errors, the order check, double-score mode, finished spinners and the
// result record with its medals. Pure arithmetic over the game data's rules; every change is
// reported to a ScoreView, which the owner keeps alive for the board's life.

#include "notes/HitResult.h"
#include "play/GameRules.h"
#include "play/PlayResult.h"
#include "play/ScoreView.h"

class ScoreBoard {
public:
    // Health per spinner turn; chains longer than this many turns go on past a spinner.
    static constexpr float kSpinnerHealthPerTurn = 15;
    static constexpr int kSpinnerComboCap = 5;
    // While hitting, the combo display shows chains from this length on.
    static constexpr int kComboShownOnHit = 5;

    explicit ScoreBoard(ScoreView& view) : view_(&view) {}

    // Every counter back to its start value, with the rules of a new game.
    void reset(const GameRules& rules);

    // True when a note with a higher id was hit already; otherwise `id` becomes the highest.
    bool isHitOrderError(int id);
    // One note's outcome: hit (scored by its timing ratio), miss or order error.
    void report(HitResult result, float ratio);
    void hit(float ratio);
    void miss();
    void orderError();
    // The chain breaks: a chain of 3 or more pays combo x comboBonus (doubled in double-score
    // mode), and the longest chain is kept.
    void addComboScore();
    // A finished spinner: whole turns give score, health and chain; double-score mode starts.
    void awardSpinner(float turns);
    // The double-score clock of one loop step: the mode ends once its total time is used up.
    void advanceDoubleScore(float dt);
    // Pays a final chain longer than maxCombo and makes the record, ratios against `notes`.
    ResultRecord computeResult(int notes);

    // 0, 1 or 2 for the first threshold `value` reaches, 3 below them all.
    static int getLevel(float value, const MedalThresholds& thresholds);
    // Whether the combo display shows a chain of `combo` on a hit (onHit) or as it breaks.
    static bool showsCombo(bool onHit, int combo);

    [[nodiscard]] float getScore() const { return score; }
    [[nodiscard]] int getCombo() const { return combo; }
    [[nodiscard]] int getMaxCombo() const { return maxCombo; }
    [[nodiscard]] int getHits() const { return hits; }
    [[nodiscard]] int getMisses() const { return misses; }
    [[nodiscard]] int getOrderErrors() const { return orderErrors; }
    [[nodiscard]] int getHighestHitId() const { return highestHitId; }
    [[nodiscard]] int getDoubleScoreMode() const { return doubleScoreMode; }
    [[nodiscard]] float getDoubleScoreTime() const { return doubleScoreTime; }
    [[nodiscard]] const GameRules& getRules() const { return rules; }

private:
    [[nodiscard]] bool doubled() const { return doubleScoreMode == 1; }
    void addScore(float points);

    ScoreView* view_;
    GameRules rules;
    float score = 0;
    int combo = 0, maxCombo = 0, hits = 0, misses = 0, orderErrors = 0, highestHitId = 0;
    int doubleScoreMode = 0;
    float doubleScoreTime = 0;
};

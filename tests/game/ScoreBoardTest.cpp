// The score rules without a screen: outcomes, chains, spinners, double-score mode, medal
// levels and the result record, with what the board tells its view and in which order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "play/ScoreBoard.h"

namespace {

// Records every call the board makes, as "score 330", "combo hit", "health -10".
class RecordingView : public ScoreView {
public:
    void setScore(float value) override { calls.push_back("score " + std::to_string(static_cast<int>(value))); }
    void showCombo(bool onHit) override { calls.push_back(onHit ? "combo hit" : "combo break"); }
    void changeHealth(float delta) override { calls.push_back("health " + std::to_string(static_cast<int>(delta))); }
    std::vector<std::string> calls;
};

GameRules rules() {
    GameRules r;
    r.healthPerHit = 5;
    r.healthPerOrderError = 7;
    r.healthPerMiss = 10;
    r.scorePerHit = 100;
    r.comboBonus = 10;
    r.doubleScoreDuration = 5;
    r.hitThresholds = r.comboThresholds = r.scoreThresholds = {0.9f, 0.7f, 0.5f};
    return r;
}

// 'h' hit at full ratio, 'm' miss, 'e' order error.
void play(ScoreBoard& board, const std::string& outcomes) {
    for (char c : outcomes)
        board.report(c == 'h' ? HitResult::HIT : c == 'm' ? HitResult::MISS : HitResult::ORDER_ERROR, 1.0f);
}

class ScoreBoardTest : public ::testing::Test {
protected:
    void SetUp() override { board.reset(rules()); }
    RecordingView view;
    ScoreBoard board{view};
};

TEST_F(ScoreBoardTest, OutcomesScoreHitsAtOnceAndPayChainsWhenTheyBreak) {
    const struct { const char* outcomes; bool doubled; float score; int combo, maxCombo, hits, misses, errors; } cases[] = {
        {"hhhm", false, 330, 0, 3, 3, 1, 0},
        {"hhm", false, 200, 0, 2, 2, 1, 0},
        {"hhhm", true, 660, 0, 3, 3, 1, 0},
        {"hhhe", false, 330, 0, 3, 3, 0, 1},
        {"hhhhhhhm", false, 770, 0, 7, 7, 1, 0},
        {"hh", false, 200, 2, 0, 2, 0, 0},  // a chain still going is not paid yet
        {"mhmhhh", false, 400, 3, 1, 4, 2, 0},
    };
    for (const auto& c : cases) {
        board.reset(rules());
        if (c.doubled) board.awardSpinner(0);
        play(board, c.outcomes);
        EXPECT_FLOAT_EQ(board.getScore(), c.score) << c.outcomes;
        EXPECT_EQ(board.getCombo(), c.combo) << c.outcomes;
        EXPECT_EQ(board.getMaxCombo(), c.maxCombo) << c.outcomes;
        EXPECT_EQ(board.getHits(), c.hits) << c.outcomes;
        EXPECT_EQ(board.getMisses(), c.misses) << c.outcomes;
        EXPECT_EQ(board.getOrderErrors(), c.errors) << c.outcomes;
    }
}

TEST_F(ScoreBoardTest, TheViewHearsEachChangeInTheRulesOrder) {
    play(board, "hhhm");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"combo hit", "health 5", "score 100", "combo hit", "health 5",
                                                    "score 200", "combo hit", "health 5", "score 300", "combo break",
                                                    "score 330", "health -10"}));
    view.calls.clear();
    play(board, "e");
    EXPECT_EQ(view.calls, (std::vector<std::string>{"health -7"})) << "no chain: nothing shown, nothing paid";
}

TEST(ScoreBoardRules, TheComboDisplayShowsLongChainsOnHitsAndShortOnesAsTheyBreak) {
    const struct { bool onHit; int combo; bool shown; } cases[] = {
        {true, 4, false}, {true, 5, true}, {true, 7, true}, {false, 1, true}, {false, 3, true},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreBoard::showsCombo(c.onHit, c.combo), c.shown) << c.combo;
}

TEST_F(ScoreBoardTest, SpinnerTurnsScoreHealAndExtendTheChainUpToFive) {
    const struct { float turns; const char* before; float score; int combo, maxCombo; } cases[] = {
        {3.9f, "", 300 + 30, 0, 3},          // 3 turns: +300, a chain of 3 cashed at once
        {3.f, "hh", 200 + 300 + 50, 0, 5},  // chain 2 + 3 turns = 5, cashed at once
        {7.f, "", 700, 5, 0},               // 7 turns: +700, the chain grows by 5 and goes on
        {0.f, "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        board.reset(rules());
        play(board, c.before);
        view.calls.clear();
        board.awardSpinner(c.turns);
        EXPECT_FLOAT_EQ(board.getScore(), c.score) << c.turns;
        EXPECT_EQ(board.getCombo(), c.combo) << c.turns;
        EXPECT_EQ(board.getMaxCombo(), c.maxCombo) << c.turns;
        EXPECT_EQ(board.getDoubleScoreMode(), 1) << "every finished spinner starts double score";
        const std::string health = "health " + std::to_string(static_cast<int>(c.turns) * 15);
        EXPECT_NE(std::find(view.calls.begin(), view.calls.end(), health), view.calls.end()) << c.turns;
    }
}

TEST_F(ScoreBoardTest, DoubleScoreEndsOnceItsTotalTimeIsUsed) {
    board.advanceDoubleScore(1.f);
    EXPECT_FLOAT_EQ(board.getDoubleScoreTime(), 0) << "the clock only runs in double-score mode";
    board.awardSpinner(0);
    for (int step = 0; step < 6; ++step) board.advanceDoubleScore(1.f);
    EXPECT_EQ(board.getDoubleScoreMode(), 1) << "on until the time spent exceeds the duration";
    EXPECT_FLOAT_EQ(board.getDoubleScoreTime(), 6.f);
    board.advanceDoubleScore(1.f);
    EXPECT_EQ(board.getDoubleScoreMode(), 0);
    board.awardSpinner(0);
    board.advanceDoubleScore(1.f);
    EXPECT_EQ(board.getDoubleScoreMode(), 0) << "the total is for the whole song, never reset";
}

TEST_F(ScoreBoardTest, TheOrderCheckKeepsTheHighestIdHit) {
    EXPECT_FALSE(board.isHitOrderError(3));
    EXPECT_TRUE(board.isHitOrderError(2));
    EXPECT_FALSE(board.isHitOrderError(3));
    EXPECT_FALSE(board.isHitOrderError(5));
    EXPECT_EQ(board.getHighestHitId(), 5);
}

TEST(ScoreBoardRules, LevelsFollowTheFirstThresholdReached) {
    const MedalThresholds t{0.9f, 0.7f, 0.5f};
    const struct { float value; int level; } cases[] = {{0.95f, 0}, {0.9f, 0}, {0.8f, 1}, {0.6f, 2}, {0.5f, 2}, {0.4f, 3}};
    for (const auto& c : cases) EXPECT_EQ(ScoreBoard::getLevel(c.value, t), c.level) << c.value;
}

TEST_F(ScoreBoardTest, TheResultPaysALongerFinalChainAndRatesAgainstTheNotes) {
    const struct { const char* outcomes; int notes; ResultRecord record; } cases[] = {
        {"hhhm", 4, {330, 3, 1, 1, 1, 1}},
        {"hhhhhhhhhhmhhhhhhhhhhhh", 23, {1000 + 100 + 1200 + 120, 12, 1, 0, 2, 0}},
        {"hhhhhhhhhhmhhhhhhhh", 19, {1000 + 100 + 800, 10, 1, 0, 2, 0}},
        {"hhhmhhh", 8, {300 + 30 + 300, 3, 1, 1, 3, 1}},  // a final chain as long as the longest: nothing
        {"", 0, {0, 0, 0, 3, 3, 3}},  // an empty game rates 0 everywhere
        {"mmmm", 4, {0, 0, 4, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        board.reset(rules());
        play(board, c.outcomes);
        EXPECT_EQ(board.computeResult(c.notes), c.record) << c.outcomes;
    }
}

}  // namespace

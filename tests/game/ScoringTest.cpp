// Scoring: what hits, misses, order errors and finished spinners do to score, chain and
// health; double-score mode; empty health; medal levels and the result record.

#include "GameSceneFixture.h"
#include "engine/nodes/LabelAtlas.h"
#include "notes/BubbleBase.h"

namespace {

// One section without notes: reports come only from the tests.
const std::string kQuiet = "0|1000|1|1|0|0";

class ScoringTest : public GameSceneFixture {
protected:
    // Fixed record 0 "max|start|perHit|perOrderError|perMiss"; 100 per hit, 10 per chained note.
    GameScene* enterWithHealth(const char* healthRecord) {
        const std::string fixed = std::string(healthRecord) + "#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#2|100|10|5|60|";
        GameScene* screen = enterWith(dataText(1, kQuiet, fixed.c_str()));
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    GameScene* enterQuiet() { return enterWithHealth("100|100|5|10|10"); }

    static void report(GameScene& s, const std::string& outcomes) {
        int id = s.getHighestHitId();
        for (char c : outcomes) {
            const HitResult result = c == 'h' ? HitResult::HIT : c == 'm' ? HitResult::MISS : HitResult::ORDER_ERROR;
            s.countCallback(++id, result, 1.0f);
        }
    }
};

TEST_F(ScoringTest, HitsScoreAtOnceAndChainsArePaidWhenTheyBreak) {
    const struct { const char* outcomes; bool doubled; float score; int maxCombo; } cases[] = {
        {"hhhm", false, 330, 3},
        {"hhm", false, 200, 2},
        {"hhhm", true, 660, 3},
        {"hhhhhhm", false, 660, 6},
        {"hhhe", false, 330, 3},  // an order error breaks the chain like a miss
    };
    for (const auto& c : cases) {
        GameScene* s = enterQuiet();
        ASSERT_NE(s, nullptr);
        if (c.doubled) s->awardSpinner(0);  // a spinner of no turns: only double-score mode
        report(*s, c.outcomes);
        EXPECT_FLOAT_EQ(s->getScore(), c.score) << c.outcomes << (c.doubled ? " doubled" : "");
        EXPECT_EQ(s->getScoreLabel()->getString(), std::to_string(static_cast<int>(c.score))) << c.outcomes;
        EXPECT_EQ(s->getMaxCombo(), c.maxCombo) << c.outcomes;
        EXPECT_EQ(s->getCombo(), 0) << c.outcomes;
    }
}

TEST_F(ScoringTest, TimingRatioScalesTheHit) {
    GameScene* s = enterQuiet();
    ASSERT_NE(s, nullptr);
    s->countCallback(1, HitResult::HIT, 0.65f);
    EXPECT_FLOAT_EQ(s->getScore(), 65.f);
    s->countCallback(2, HitResult::HIT, 0.f);
    EXPECT_FLOAT_EQ(s->getScore(), 65.f);
    EXPECT_EQ(s->getHits(), 2);
}

TEST_F(ScoringTest, OrderIsJudgedAgainstTheHighestHitId) {
    GameScene* s = enterQuiet();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isHitOrderError(8));
    EXPECT_TRUE(s->isHitOrderError(7));
    EXPECT_FALSE(s->isHitOrderError(8));
    EXPECT_FALSE(s->isHitOrderError(9));
    EXPECT_EQ(s->getHighestHitId(), 9);

    report(*s, "hhe");
    EXPECT_EQ(s->getOrderErrors(), 1);
    EXPECT_FLOAT_EQ(s->getBloodBar()->getHealth(), 90.f);  // 100 full, then -10
}

TEST_F(ScoringTest, FinishedSpinners) {
    // 3 turns: +300 and +45 health; the chain takes the 3 turns and is paid at once.
    GameScene* s = enterWithHealth("100|50|5|10|10");
    ASSERT_NE(s, nullptr);
    s->awardSpinner(3.9f);
    EXPECT_FLOAT_EQ(s->getScore(), 330.f);
    EXPECT_FLOAT_EQ(s->getBloodBar()->getHealth(), 95.f);
    EXPECT_EQ(s->getCombo(), 0);
    EXPECT_EQ(s->getMaxCombo(), 3);
    EXPECT_EQ(s->getDoubleScoreMode(), 1);

    // 7 turns after two hits: +700, +105 health (clamped), the chain grows by 5 and goes on.
    s = enterWithHealth("100|50|5|10|10");
    ASSERT_NE(s, nullptr);
    report(*s, "hh");
    s->awardSpinner(7.2f);
    EXPECT_FLOAT_EQ(s->getScore(), 900.f);
    EXPECT_FLOAT_EQ(s->getBloodBar()->getHealth(), 100.f);
    EXPECT_EQ(s->getCombo(), 7);
    EXPECT_EQ(s->getDoubleScoreMode(), 1);
    report(*s, "m");  // the chain of 7 is paid doubled while double-score mode is on
    EXPECT_FLOAT_EQ(s->getScore(), 900.f + 2 * 70.f);
}

TEST_F(ScoringTest, EmptyHealthFailsTheGameAndLaterReportsChangeNothing) {
    GameScene* s = enterWithHealth("100|10|5|10|10");
    ASSERT_NE(s, nullptr);
    report(*s, "m");
    EXPECT_FLOAT_EQ(s->getBloodBar()->getHealth(), 0.f);
    EXPECT_FLOAT_EQ(s->getBloodBar()->getMainPercentage(), 0.f);
    EXPECT_TRUE(s->isGameOver());
    ASSERT_TRUE(GameScene::lastResult().has_value());
    EXPECT_FALSE(GameScene::lastResult()->win);
    EXPECT_EQ(GameScene::lastResult()->record.misses, 1);
    EXPECT_TRUE(logContains("win=0"));

    const int live = s->getLiveNoteCount();
    report(*s, "hhm");
    EXPECT_EQ(s->getHits(), 0);
    EXPECT_EQ(s->getMisses(), 1);
    EXPECT_FLOAT_EQ(s->getScore(), 0.f);
    EXPECT_EQ(s->getLiveNoteCount(), live);
}

TEST_F(ScoringTest, MedalLevelsByThreshold) {
    GameScene* s = enterQuiet();
    ASSERT_NE(s, nullptr);
    const struct { float value; int level; } cases[] = {{0.95f, 0}, {0.9f, 0}, {0.8f, 1}, {0.6f, 2}, {0.5f, 2}, {0.4f, 3}};
    for (const auto& c : cases)
        for (int record = 1; record <= 3; ++record) EXPECT_EQ(s->getLevel(c.value, record), c.level) << c.value;
}

TEST_F(ScoringTest, TheFinalChainIsPaidOnlyWhenItIsTheLongest) {
    const struct { int finalChain; float score; int maxCombo; } cases[] = {
        {12, 1000 + 100 + 1200 + 120, 12},  // 12 x 10 paid at the result
        {8, 1000 + 100 + 800, 10},          // not longer than 10: nothing
    };
    for (const auto& c : cases) {
        GameScene* s = enterQuiet();
        ASSERT_NE(s, nullptr);
        report(*s, std::string(10, 'h') + "m" + std::string(static_cast<size_t>(c.finalChain), 'h'));
        const ResultRecord r = s->computeResult();
        EXPECT_EQ(r.score, static_cast<int>(c.score)) << c.finalChain;
        EXPECT_EQ(r.maxCombo, c.maxCombo) << c.finalChain;
        EXPECT_EQ(r.misses, 1) << c.finalChain;
        EXPECT_EQ(s->getScoreLabel()->getString(), std::to_string(static_cast<int>(c.score)));
    }
}

TEST_F(ScoringTest, ResultRecordFromTheCreatedNotes) {
    GameScene* s = enterQuiet();
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 4; ++i) {
        auto note = s->getBubble(NoteKind::TAP_NOTE, 0, 0, false, 2 + i);
        ASSERT_NE(note, nullptr);
        s->addChild(note, static_cast<int>(NoteKind::TAP_NOTE));
    }
    ASSERT_EQ(s->getNoteIdCounter(), 4);
    report(*s, "hhhm");
    s->showResult(true);
    // Hits 3/4 and chain 3/4 give level 1; score 330 of 400 (0.825) gives level 1.
    ASSERT_TRUE(GameScene::lastResult().has_value());
    EXPECT_EQ(GameScene::lastResult()->record, (ResultRecord{330, 3, 1, 1, 1, 1}));
    EXPECT_TRUE(GameScene::lastResult()->win);
    EXPECT_EQ(GameScene::lastResult()->notes, 4);
}

TEST_F(ScoringTest, GamesWithoutNotesStillMakeARecord) {
    GameScene* s = enterQuiet();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->computeResult(), (ResultRecord{0, 0, 0, 3, 3, 3}));

    s = enterQuiet();
    ASSERT_NE(s, nullptr);
    s->awardSpinner(7);  // spinner score only: 700, and its chain of 5 is paid at the result
    EXPECT_EQ(s->computeResult(), (ResultRecord{750, 5, 0, 3, 3, 3}));
}

}  // namespace

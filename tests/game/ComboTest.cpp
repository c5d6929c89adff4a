// The combo display: digit layout around the sign, counts past three digits, and when the
// play screen shows, replaces and fades it.

#include "GameSceneFixture.h"
#include "engine/graphics/Texture.h"
#include "play/Combo.h"

namespace {

// The pictures of the display from left to right, and their x in units of the sign's width.
struct Shown {
    std::vector<std::string> pictures;
    // Taking the sign's width as the unit keeps the expected numbers whole and free of the
    // picture's real size.
    std::vector<float> xs;
};

// Reads the layout from the child sprites alone, ordered by x, so the order in which they were
// added doesn't matter.
Shown shown(const Combo& combo) {
    Shown out;
    std::vector<std::pair<float, std::string>> byX;
    float w = 0;
    for (const auto& child : combo.getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        const std::string& name = sprite->getTexture()->name();
        const std::string picture = name.substr(name.find_last_of('/') + 1);
        // The sign can come anywhere among the children, so the division by its width waits until
        // all of them have been seen.
        if (picture == "score-x.png") w = sprite->getContentSize().width;
        byX.emplace_back(sprite->getPositionX(), picture);
    }
    std::sort(byX.begin(), byX.end());
    for (const auto& [x, picture] : byX) {
        out.pictures.push_back(picture);
        out.xs.push_back(x / w);
    }
    return out;
}

class ComboTest : public GameSceneFixture {};

TEST_F(ComboTest, DigitsSitRightOfTheSign) {
    // The sign is leftmost, with one width between neighbours. 42 puts it at -2 and the digits at
    // -1 and 0; a third digit goes to 1. From 1000 on the digits stay at 999.
    const struct { int count; std::vector<std::string> pictures; std::vector<float> xs; } cases[] = {
        {7, {"score-x.png", "score-7.png"}, {-1, 0}},
        {42, {"score-x.png", "score-4.png", "score-2.png"}, {-2, -1, 0}},
        {305, {"score-x.png", "score-3.png", "score-0.png", "score-5.png"}, {-2, -1, 0, 1}},
        {1000, {"score-x.png", "score-9.png", "score-9.png", "score-9.png"}, {-2, -1, 0, 1}},
        {123456, {"score-x.png", "score-9.png", "score-9.png", "score-9.png"}, {-2, -1, 0, 1}},
    };
    for (const auto& c : cases) {
        auto combo = Combo::create(c.count);
        ASSERT_NE(combo, nullptr);
        const Shown s = shown(*combo);
        EXPECT_EQ(s.pictures, c.pictures) << c.count;
        EXPECT_EQ(s.xs, c.xs) << c.count;
        EXPECT_EQ(combo->getShownCount(), std::min(c.count, Combo::kMaxShown));
    }
}

TEST_F(ComboTest, ShownFromFiveWhileHittingAndWhenAShortChainBreaks) {
    GameScene* s = enterWith(dataText(1, "0|1000|1|1|0|0"));
    ASSERT_NE(s, nullptr);
    // Looked up by tag each time, because a new count replaces the display and a kept pointer
    // would go stale.
    auto display = [s]() { return dynamic_cast<Combo*>(s->getChildByTag(GameScene::kComboTag)); };
    std::vector<int> seen;
    for (int id = 1; id <= 7; ++id) {
        s->countCallback(id, HitResult::HIT, 1.f);
        seen.push_back(display() ? display()->getShownCount() : 0);
    }
    // Nothing is shown for the first four hits; from the fifth on each hit brings its own display.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 5, 6, 7}));
    s->countCallback(8, HitResult::MISS, 0.f);
    EXPECT_EQ(display()->getShownCount(), 7);  // a chain of 5 or more is not shown again

    // Three hits are too few for a display of their own, so the 7 stays until the miss ends this
    // chain and shows 3.
    for (int id = 9; id <= 11; ++id) s->countCallback(id, HitResult::HIT, 1.f);
    EXPECT_EQ(display()->getShownCount(), 7);
    s->countCallback(12, HitResult::MISS, 0.f);
    EXPECT_EQ(display()->getShownCount(), 3);
    EXPECT_EQ(display()->getPosition(), engine::Vec2(730, 400));
    EXPECT_EQ(display()->getZOrder(), 100);
}

TEST_F(ComboTest, TheDisplayHoldsThenFadesAndStays) {
    GameScene* s = enterWith(dataText(1, "0|1000|1|1|0|0"));
    ASSERT_NE(s, nullptr);
    s->countCallback(1, HitResult::HIT, 1.f);
    // Breaks a chain of one, which shows a display. No later count follows, so nothing replaces it
    // while time advances.
    s->countCallback(2, HitResult::MISS, 0.f);
    Combo* combo = dynamic_cast<Combo*>(s->getChildByTag(GameScene::kComboTag));
    ASSERT_NE(combo, nullptr);
    // The checks fall at 0.5, 1.0 and 1.6 seconds: still opaque, about half faded, and gone.
    advance(0.5f);
    for (const auto& child : combo->getChildren()) EXPECT_EQ(child->getOpacity(), 255);
    advance(0.5f);
    for (const auto& child : combo->getChildren()) EXPECT_NEAR(child->getOpacity(), 128, 10);
    advance(0.6f);
    for (const auto& child : combo->getChildren()) EXPECT_EQ(child->getOpacity(), 0);
    // Fully transparent, but still a child of the scene under its tag.
    EXPECT_EQ(s->getChildByTag(GameScene::kComboTag), combo);
}

}  // namespace

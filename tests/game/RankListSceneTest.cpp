// The rank list screen: how it splits and keeps the two rankings, its panel and decoration,
// the tab switch between today's and the all-time table, the empty-state label and the way
// back to the main menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/platform/NullAudioBackend.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "screens/MainMenuScene.h"
#include "screens/RankListScene.h"
#include "support/GameTestFixture.h"
#include "ui/ListType.h"
#include "ui/Loading.h"
#include "ui/MyListAdapter2.h"
#include "ui/MyListView.h"
#include "ui/MyTab.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

const StringTable kToday = {{"11", "ann", "900", "1", "0"}, {"12", "me", "700", "2", "1"}};
const StringTable kTotal = {{"21", "bob", "9000", "1", "0"}, {"22", "cat", "8000", "2", "0"},
                            {"12", "me", "8000", "2", "1"}};

StringTable joined(const StringTable& today, const StringTable& total) {
    StringTable rows = today;
    rows.push_back({"#"});
    rows.insert(rows.end(), total.begin(), total.end());
    return rows;
}

constexpr Vec2 kTodayTab{700, 300};
constexpr Vec2 kTotalTab{700, 80};

// The rows a list shows, from its row widgets.
StringTable shownRows(const MyListView& list) {
    StringTable rows;
    for (const auto& child : list.getChildren())
        if (auto* row = dynamic_cast<MyListAdapter2*>(child.get())) rows.push_back(row->getRow());
    return rows;
}

// The rows of `list` that carry the own-row highlight.
std::vector<int> highlightedRows(const MyListView& list) {
    std::vector<int> rows;
    for (const auto& child : list.getChildren()) {
        auto* row = dynamic_cast<MyListAdapter2*>(child.get());
        if (!row) continue;
        for (const auto& part : row->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(part.get());
            if (sprite && sprite->getTexture() && sprite->getTexture()->name().find("mengban") != std::string::npos)
                rows.push_back(row->getRowIndex());
        }
    }
    return rows;
}

}  // namespace

class RankListSceneTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        for (int i = 0; i <= 30; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "text " + std::to_string(i)});
        launchGame();
    }
    RankListScene* open(const StringTable& rows) {
        GameApp::ChangeScene(SceneId::kRankList, rows);
        frames(1);
        return dynamic_cast<RankListScene*>(runningLayer());
    }
    // The screen's sprites of `picture`.
    static std::vector<engine::Sprite*> sprites(const engine::Node& screen, const std::string& picture) {
        std::vector<engine::Sprite*> found;
        for (const auto& child : screen.getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
            if (sprite && sprite->getTexture() && sprite->getTexture()->name().find(picture) != std::string::npos)
                found.push_back(sprite);
        }
        return found;
    }
};

TEST_F(RankListSceneTest, RowsSplitAtTheSeparatorAndAreKeptForALaterVisit) {
    RankListScene* screen = open(joined(kToday, kTotal));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(RankListScene::todayDatas, kToday);
    EXPECT_EQ(RankListScene::totalDatas, kTotal);
    ASSERT_NE(screen->getTodayList(), nullptr);
    EXPECT_EQ(shownRows(*screen->getTodayList()), kToday);

    GameApp::ChangeScene(SceneId::kMainMenu);
    frames(1);
    screen = open({});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(RankListScene::todayDatas, kToday) << "the kept rankings were lost";
    EXPECT_EQ(RankListScene::totalDatas, kTotal);
    ASSERT_NE(screen->getTodayList(), nullptr);
    EXPECT_EQ(shownRows(*screen->getTodayList()), kToday);

    // New rankings replace the kept ones instead of piling onto them.
    const StringTable today = {{"31", "dan", "50", "1", "1"}};
    open(joined(today, {}));
    EXPECT_EQ(RankListScene::todayDatas, today);
    EXPECT_TRUE(RankListScene::totalDatas.empty());
}

TEST_F(RankListSceneTest, OpensOnTodaysTableInsideTheThreeSlicePanel) {
    RankListScene* screen = open(joined(kToday, kTotal));
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(screen->getClipHeight(), 140);
    MyListView* list = screen->getTodayList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getKind(), TABLE_RANK);
    EXPECT_EQ(list->getPosition(), Vec2(300, 322));
    EXPECT_EQ(list->getZOrder(), 400);
    EXPECT_FLOAT_EQ(list->getVisibleHeight(), 480 - 140 - 30);
    EXPECT_EQ(screen->getTotalList(), nullptr);
    EXPECT_EQ(screen->getEmptyLabel(), nullptr);
    MyTab* tab = screen->getTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->getPosition(), Vec2(700, 190));
    EXPECT_EQ(tab->getSelected(), 1);
    EXPECT_TRUE(tab->isEnabled());

    struct Slice { engine::Rect rect; float y; int z; };
    // The front slices each take one more picture row, over the middle slice's first and last.
    const Slice expected[] = {{{0, 0, 640, 136}, 386.4f, 401}, {{0, 135, 640, 442}, 184.8f, 400},
                              {{0, 576, 640, 64}, 8.4f, 401}};
    const std::vector<engine::Sprite*> panel = sprites(*screen, "bg_info");
    ASSERT_EQ(panel.size(), 3u);
    for (const Slice& slice : expected) {
        bool found = false;
        for (engine::Sprite* sprite : panel)
            if (sprite->getTextureRect() == slice.rect) {
                found = true;
                EXPECT_NEAR(sprite->getPositionY(), slice.y, 1e-3f);
                EXPECT_FLOAT_EQ(sprite->getPositionX(), 400);
                EXPECT_FLOAT_EQ(sprite->getScale(), 0.7f);
                EXPECT_EQ(sprite->getZOrder(), slice.z);
            }
        EXPECT_TRUE(found) << "no slice " << slice.rect.origin.y;
    }
    // The front slices reach the background's bands, so no strip of a band shows across the panel.
    for (engine::Sprite* sprite : panel) {
        if (sprite->getZOrder() != RankListScene::kPanelFrontZ) continue;
        const engine::Rect box = sprite->boundingBox();
        if (box.getMidY() > 240) EXPECT_LE(box.getMinY(), 480 - RankListScene::kClipTop);
        else EXPECT_GE(box.getMaxY(), RankListScene::kClipBottom);
    }
    // The list scrolls over the middle slice and under the top and bottom ones.
    const auto& children = screen->getChildren();
    auto at = [&](const engine::Node* node) {
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i].get() == node) return i;
        return children.size();
    };
    for (engine::Sprite* sprite : panel) {
        if (sprite->getZOrder() == 400) EXPECT_LT(at(sprite), at(list));
        else EXPECT_GT(at(sprite), at(list));
    }

    struct Decoration { const char* picture; Vec2 at; float scale; };
    const Decoration decorations[] = {{"title_r_table_rank", {270, 360}, 0.83f},
                                      {"title_r_table_nickname", {410, 360}, 0.83f},
                                      {"title_r_table_score", {570, 360}, 0.83f},
                                      {"logo_rank", {200, 410}, 0.7f},
                                      {"divider", {423, 340}, 0.7f}};
    for (const Decoration& d : decorations) {
        SCOPED_TRACE(d.picture);
        const std::vector<engine::Sprite*> found = sprites(*screen, d.picture);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->getPosition(), d.at);
        EXPECT_FLOAT_EQ(found[0]->getScale(), d.scale);
        EXPECT_EQ(found[0]->getZOrder(), 600);
    }
}

TEST_F(RankListSceneTest, EmptyTodayTableShowsTheLabelUntilTheTotalTabIsChosen) {
    RankListScene* screen = open(joined({}, kTotal));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTodayList(), nullptr);
    const RefPtr<engine::Label> label = RefPtr<engine::Label>(screen->getEmptyLabel());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "text 30");
    EXPECT_EQ(label->getPosition(), Vec2(330, 330));
    EXPECT_LE(label->boundingBox().getMaxY(), 330.f) << "hangs below its point, clear of the divider at y 340";
    EXPECT_EQ(label->getZOrder(), 600);
    EXPECT_EQ(label->getColor(), engine::Color3B::black());
    EXPECT_FLOAT_EQ(label->getFontSize(), 24);

    tap(kTotalTab);
    EXPECT_EQ(screen->getEmptyLabel(), nullptr);
    EXPECT_EQ(label->getParent(), nullptr) << "the label stayed on screen";
    ASSERT_NE(screen->getTotalList(), nullptr);
    EXPECT_EQ(shownRows(*screen->getTotalList()), kTotal);

    tap(kTodayTab);
    EXPECT_EQ(screen->getTotalList(), nullptr);
    ASSERT_NE(screen->getEmptyLabel(), nullptr);
    int labels = 0;
    for (const auto& child : screen->getChildren())
        if (auto* text = dynamic_cast<engine::Label*>(child.get()); text && text->getString() == "text 30") ++labels;
    EXPECT_EQ(labels, 1);
}

TEST_F(RankListSceneTest, AnswerOfAnEmptyRankingShowsTheLabelInBothTabs) {
    // An empty answer parses into one row with one empty field.
    RankListScene* screen = open(joined({{""}}, {{""}}));
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->getEmptyLabel(), nullptr);
    tap(kTotalTab);
    EXPECT_EQ(screen->getTotalList(), nullptr);
    EXPECT_NE(screen->getEmptyLabel(), nullptr);
}

TEST_F(RankListSceneTest, TabSwitchRebuildsTheListAtTheTopAndTheSelectedTabDoesNothing) {
    RankListScene* screen = open(joined(kToday, kTotal));
    ASSERT_NE(screen, nullptr);
    const RefPtr<MyListView> today = RefPtr<MyListView>(screen->getTodayList());
    ASSERT_TRUE(today);
    audio().clearEvents();
    tap(kTodayTab);
    EXPECT_EQ(screen->getTodayList(), today.get()) << "the selected tab rebuilt the list";
    EXPECT_EQ(audio().count(engine::AudioOp::PlayEffect), 0);

    tap(kTotalTab);
    EXPECT_EQ(audio().count(engine::AudioOp::PlayEffect), 1);
    EXPECT_EQ(today->getParent(), nullptr);
    ASSERT_NE(screen->getTotalList(), nullptr);
    screen->getTotalList()->setPosition(300, 360);  // scrolled
    tap(kTodayTab);
    ASSERT_NE(screen->getTodayList(), nullptr);
    EXPECT_EQ(screen->getTodayList()->getPosition(), Vec2(300, 322));
    EXPECT_EQ(shownRows(*screen->getTodayList()), kToday);
}

TEST_F(RankListSceneTest, OwnRowIsHighlightedInBothTables) {
    RankListScene* screen = open(joined(kToday, kTotal));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getTodayList(), nullptr);
    EXPECT_EQ(highlightedRows(*screen->getTodayList()), std::vector<int>{1});
    tap(kTotalTab);
    ASSERT_NE(screen->getTotalList(), nullptr);
    EXPECT_EQ(highlightedRows(*screen->getTotalList()), std::vector<int>{2});
}

TEST_F(RankListSceneTest, BackButtonLeadsToTheMainMenuExceptWhileLoading) {
    RankListScene* screen = open(joined(kToday, kTotal));
    ASSERT_NE(screen, nullptr);
    screen->getLoading()->show();
    tap(screen->getBackButtonPosition());
    frames(1);
    EXPECT_EQ(runningLayer(), screen) << "the back button acted while loading";
    screen->getLoading()->hide();
    tap(screen->getBackButtonPosition());
    frames(1);
    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr);
}

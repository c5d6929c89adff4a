// The row widgets of the lists: which cells each kind shows where, the own-row highlight,
// the divider, and rows shorter than the fields a widget reads.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "ground/GlobalData.h"
#include "support/GameTestFixture.h"
#include "ui/ListType.h"
#include "ui/MyLazyImageView.h"
#include "ui/MyListAdapter.h"
#include "ui/MyListAdapter2.h"
#include "ui/MyPMDLabel.h"

using engine::RefPtr;
using engine::Vec2;

namespace {

// An avatar address that fails at once: nothing listens on the port.
constexpr const char* kAvatar = "http://127.0.0.1:9/avatar?id=1";

struct Cell {
    std::string text;
    Vec2 at;
    bool operator==(const Cell& o) const { return text == o.text && at == o.at; }
};

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    return out << '"' << cell.text << "\" at (" << cell.at.x << ", " << cell.at.y << ")";
}

// The plain text labels of `row`, in drawing order.
std::vector<Cell> cells(const engine::Node& row) {
    std::vector<Cell> found;
    for (const auto& child : row.getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child.get()); label && !dynamic_cast<MyPMDLabel*>(label))
            found.push_back({label->getString(), label->getPosition()});
    return found;
}

// The children of `row` that show part of `picture`.
std::vector<engine::Sprite*> sprites(const engine::Node& row, const std::string& picture) {
    std::vector<engine::Sprite*> found;
    for (const auto& child : row.getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        if (sprite && sprite->getTexture() && sprite->getTexture()->name().find(picture) != std::string::npos)
            found.push_back(sprite);
    }
    return found;
}

size_t indexOf(const engine::Node& row, const engine::Node* child) {
    const auto& children = row.getChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == child) return i;
    return children.size();
}

}  // namespace

class ListRowsTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        GlobalData::zh_cn = {{"0", "Score"}, {"1", "Rank"}};
    }
};

TEST_F(ListRowsTest, RankRowShowsRankNicknameAndScoreAndHighlightsOnlyTheOwnRow) {
    RefPtr<MyListAdapter2> other = MyListAdapter2::create(0, TABLE_RANK, {"7", "ann", "900", "1", "0"});
    RefPtr<MyListAdapter2> own = MyListAdapter2::create(1, TABLE_RANK, {"8", "me", "800", "2", "1"});
    ASSERT_TRUE(other && own);
    EXPECT_EQ(own->getSize(), engine::Size(300, 40));
    EXPECT_FLOAT_EQ(own->getCenterX(), 120);
    EXPECT_EQ(cells(*own), (std::vector<Cell>{{"2", {-30, 0}}, {"me", {120, 0}}, {"800", {260, 0}}}));
    for (const auto& child : own->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child.get())) {
            EXPECT_EQ(label->getColor(), (engine::Color3B{83, 44, 11}));
            EXPECT_FLOAT_EQ(label->getFontSize(), 24);
        }

    EXPECT_TRUE(sprites(*other, "mengban").empty()) << "a row of another player was highlighted";
    const std::vector<engine::Sprite*> strip = sprites(*own, "mengban");
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0]->getTextureRect(), engine::Rect(0, 0, 400, 30));
    EXPECT_EQ(strip[0]->getPosition(), Vec2(120, 0));
    EXPECT_LT(indexOf(*own, strip[0]), own->getChildrenCount() - 4) << "the strip is drawn over the texts";
}

TEST_F(ListRowsTest, TableRowsEndWithTheDividerInFront) {
    for (int kind : {TABLE_RANK, TABLE_FRIEND_SONGS}) {
        SCOPED_TRACE(kind);
        RefPtr<MyListAdapter2> row = MyListAdapter2::create(0, kind, {"a", "1", "2", "3", "0"});
        ASSERT_TRUE(row);
        const std::vector<engine::Sprite*> divider = sprites(*row, "divider");
        ASSERT_EQ(divider.size(), 1u);
        EXPECT_EQ(divider[0]->getPosition(), Vec2(123, -20));
        EXPECT_FLOAT_EQ(divider[0]->getScale(), 0.7f);
        EXPECT_EQ(divider[0]->getZOrder(), 600);
    }
}

TEST_F(ListRowsTest, SongResultRowShowsZeroAndNoRankForAnUnplayedSong) {
    struct Case { std::vector<std::string> row; std::vector<Cell> expected; };
    const Case cases[] = {
        {{"Song", "1200", "3"}, {{"1200", {120, 0}}, {"3", {260, 0}}}},
        {{"Song", "-1", "3"}, {{"0", {120, 0}}}},
        {{"Song", "0", "5"}, {{"0", {120, 0}}, {"5", {260, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row[1]);
        RefPtr<MyListAdapter2> row = MyListAdapter2::create(0, TABLE_FRIEND_SONGS, c.row);
        ASSERT_TRUE(row);
        EXPECT_EQ(cells(*row), c.expected);
        MyPMDLabel* title = nullptr;
        for (const auto& child : row->getChildren())
            if (auto* label = dynamic_cast<MyPMDLabel*>(child.get())) title = label;
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), "Song");
        EXPECT_EQ(title->getPosition(), Vec2(-30, 0));
        EXPECT_FLOAT_EQ(title->getVisibleWidth(), 100);
    }
}

TEST_F(ListRowsTest, PlayerRowLaysOutNameCaptionsAndNumbersBesideTheAvatar) {
    RefPtr<MyListAdapter> row = MyListAdapter::create(3, LIST_FRIENDS, {"id", "uid", "Kim", kAvatar, "12", "4"});
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->getSize().width, 780 * 0.83f, 1e-3f);
    EXPECT_NEAR(row->getCenterX(), 780 * 0.83f / 2, 1e-3f);
    MyLazyImageView* avatar = nullptr;
    for (const auto& child : row->getChildren())
        if (auto* view = dynamic_cast<MyLazyImageView*>(child.get())) avatar = view;
    ASSERT_NE(avatar, nullptr);
    EXPECT_STREQ(avatar->getAddress(), kAvatar);
    EXPECT_EQ(avatar->getPosition(), Vec2(50, 0));
    const engine::Size a = avatar->getPlaceholderSize();
    ASSERT_GT(a.width, 0);

    std::map<std::string, engine::Label*> labels;
    for (const auto& child : row->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child.get())) labels[label->getString()] = label;
    ASSERT_EQ(labels.size(), 5u);
    const float left = a.width + 30;
    auto leftEdge = [](const engine::Label* label) { return label->boundingBox().getMinX(); };
    auto rightEdge = [](const engine::Label* label) { return label->boundingBox().getMaxX(); };
    EXPECT_FLOAT_EQ(leftEdge(labels["Kim"]), left);
    EXPECT_FLOAT_EQ(labels["Kim"]->boundingBox().getMidY(), a.height / 2 - 10);
    EXPECT_FLOAT_EQ(leftEdge(labels["Score"]), left);
    EXPECT_FLOAT_EQ(labels["Score"]->boundingBox().getMidY(), 0);
    EXPECT_FLOAT_EQ(leftEdge(labels["12"]), rightEdge(labels["Score"]) + 10);
    EXPECT_FLOAT_EQ(leftEdge(labels["Rank"]), left);
    EXPECT_FLOAT_EQ(labels["Rank"]->boundingBox().getMidY(), -a.height / 2 + 10);
    EXPECT_FLOAT_EQ(leftEdge(labels["4"]), rightEdge(labels["Rank"]) + 10);
    EXPECT_EQ(labels["4"]->getColor(), engine::Color3B::black());
}

TEST_F(ListRowsTest, EachPlayerListKindHasItsButtonAndOnlyTheFirstTwoShowNumbers) {
    struct Case { int kind; const char* button; size_t labels; };
    const Case cases[] = {{LIST_FRIENDS, "check_detail", 5}, {LIST_RECOMMEND, "btn_send_request", 5},
                          {LIST_INVITE, "btn_send_invite", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RefPtr<MyListAdapter> row = MyListAdapter::create(0, c.kind, {"id", "uid", "Kim", kAvatar, "12", "4"});
        ASSERT_TRUE(row);
        EXPECT_EQ(cells(*row).size(), c.labels);
        engine::Menu* menu = nullptr;
        for (const auto& child : row->getChildren())
            if (auto* found = dynamic_cast<engine::Menu*>(child.get())) menu = found;
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
        ASSERT_EQ(menu->getChildrenCount(), 1u);
        auto* button = dynamic_cast<engine::MenuItemSprite*>(menu->getChildren().front().get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), Vec2(560, 0));
        EXPECT_FLOAT_EQ(button->getScale(), 0.83f);
        auto* normal = dynamic_cast<engine::Sprite*>(button->getNormalImage());
        ASSERT_TRUE(normal && normal->getTexture());
        EXPECT_NE(normal->getTexture()->name().find(c.button), std::string::npos);
    }
}

TEST_F(ListRowsTest, PlayerRowWithoutAFirstNumberLeavesOutTheSecond) {
    RefPtr<MyListAdapter> row = MyListAdapter::create(0, LIST_RECOMMEND, {"id", "uid", "Kim", kAvatar, "0", "4"});
    ASSERT_TRUE(row);
    std::vector<std::string> texts;
    for (const Cell& cell : cells(*row)) texts.push_back(cell.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Kim", "Score", "0", "Rank"}));
}

TEST_F(ListRowsTest, ShortRowsBuildWithTheMissingFieldsLeftEmpty) {
    const std::vector<std::vector<std::string>> shortRows = {{}, {"x"}, {"x", "y", "z"}};
    for (const auto& fields : shortRows) {
        SCOPED_TRACE(fields.size());
        for (int kind : {LIST_FRIENDS, LIST_RECOMMEND, LIST_INVITE})
            EXPECT_TRUE(MyListAdapter::create(0, kind, fields));
        for (int kind : {TABLE_FRIEND_SONGS, TABLE_RANK}) {
            RefPtr<MyListAdapter2> row = MyListAdapter2::create(0, kind, fields);
            ASSERT_TRUE(row);
            EXPECT_TRUE(sprites(*row, "mengban").empty());
        }
    }
    RefPtr<MyListAdapter2> rank = MyListAdapter2::create(0, TABLE_RANK, {"7", "ann"});
    ASSERT_TRUE(rank);
    EXPECT_EQ(cells(*rank), (std::vector<Cell>{{"ann", {120, 0}}}));
}

#pragma once
// The rank list (screen 13): today's and the all-time ranking of players as a scrolling
// table inside an information panel, two vertical tabs to switch between them, and the back
// button to the main menu. The player's own row is highlighted. The two rankings are kept
// for the whole process, so a later visit shows them without a new request.
//
// The screen owns its tab, list and empty-state label through the tree; the members are
// handles onto those children.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "ground/StringTable.h"
#include "ui/BaseLayer.h"

class MyListView;
class MyTab;

class RankListScene : public BaseLayer {
public:
    // Field 0 of the row that separates today's rows from the all-time rows.
    static constexpr const char* kSeparator = "#";
    static constexpr int kTodayTab = 1;
    static constexpr int kTotalTab = 2;
    static constexpr float kClipTop = 140.f;
    static constexpr float kClipBottom = 30.f;
    static constexpr engine::Vec2 kListHome{300, 322};
    static constexpr engine::Vec2 kTabPosition{700, 190};
    static constexpr float kTabOffset = 60.f;
    static constexpr engine::Vec2 kEmptyLabelPosition{330, 330};
    static constexpr int kEmptyText = 30;
    static constexpr float kEmptyFontSize = 24.f;
    static constexpr int kDecorationZ = 600;
    static constexpr int kPanelFrontZ = 401;
    static constexpr int kPanelBackZ = 400;
    static constexpr float kPanelScale = 0.7f;
    // Pixel rows of the panel picture in its top and bottom slices: enough to reach the
    // background's bands (kClipTop under the window's top, kClipBottom over its bottom; the
    // panel spans y -14 to 434). With 130 and 60 the slices ended 3 and 1.6 points short, and
    // those strips of the dark bands showed across the panel as lines.
    static constexpr float kPanelTopRows = 135.f;
    static constexpr float kPanelBottomRows = 63.f;

    // The rankings, kept for the process: rank rows (0 player id, 1 nickname, 2 score,
    // 3 rank, 4 own-row flag "1" or "0").
    static StringTable todayDatas;
    static StringTable totalDatas;

    // The scene of a new rank list. Non-empty `rows` (today's rows, a separator row, the
    // all-time rows) replace the kept rankings; empty rows show the kept ones.
    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<RankListScene> create();
    // Replaces the kept rankings with `rows` split at the separator; empty rows keep them.
    static void keepRankings(const StringTable& rows);

    bool init() override;
    // Shows today's table, once.
    void refreshCallback() override;
    using BaseLayer::tabCallback;
    // Tab 1 shows today's table, tab 2 the all-time one, scrolled to the top.
    void tabCallback(int tab) override;
    // The back button, to the main menu; ignored while the loading indicator shows.
    void mainMenuCallback(engine::Ref* sender) override;

    [[nodiscard]] MyTab* getTab() const { return tab.get(); }
    [[nodiscard]] MyListView* getTodayList() const { return todayList.get(); }
    [[nodiscard]] MyListView* getTotalList() const { return totalList.get(); }
    [[nodiscard]] engine::Label* getEmptyLabel() const { return emptyLabel.get(); }

private:
    void addPanel();
    void addDecoration();
    // A table of `rows` at its home position, or the empty-state label when `rows` has no
    // first row with a player id. Either replaces whatever table or label was shown.
    void showTable(const StringTable& rows, engine::RefPtr<MyListView>& slot);
    void clearTable();
    void showEmptyLabel();

    engine::RefPtr<MyTab> tab;
    engine::RefPtr<MyListView> todayList;
    engine::RefPtr<MyListView> totalList;
    engine::RefPtr<engine::Label> emptyLabel;

protected:
    friend struct engine::RefFactory;
    RankListScene() = default;
};

#pragma once
// The row of a table list (kinds TABLE_FRIEND_SONGS and TABLE_RANK): plain text cells in
// fixed columns under the column titles the screen draws, a divider below, and on the
// player's own rank row a highlight strip under the texts. Fixed footprint 300 x 40.

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Ref.h"
#include "ui/MyListAdapterBase.h"

class MyListAdapter2 : public MyListAdapterBase {
public:
    static constexpr float kWidth = 300.f;
    static constexpr float kHeight = 40.f;
    static constexpr float kCenterX = 120.f;
    static constexpr float kFontSize = 24.f;
    static constexpr engine::Color3B kTextColor{83, 44, 11};
    static constexpr float kFirstColumnX = -30.f;
    static constexpr float kSecondColumnX = 120.f;
    static constexpr float kThirdColumnX = 260.f;
    static constexpr float kTitleVisibleWidth = 100.f;
    static constexpr float kDividerScale = 0.7f;
    static constexpr int kDividerZ = 600;
    static constexpr float kDividerX = 123.f;
    static constexpr float kDividerY = -20.f;
    // The own-row highlight: this part of "mengban.png".
    static constexpr float kHighlightWidth = 400.f;
    static constexpr float kHighlightHeight = 30.f;
    // Field 1 of a song result row when the friend has not played the song.
    static constexpr const char* kNoResult = "-1";
    static constexpr const char* kOwnRowFlag = "1";

    // Null when the row cannot be built.
    static engine::RefPtr<MyListAdapter2> create(int rowIndex, int kind, std::vector<std::string> row);

    bool init() override;

private:
    void buildSongResultRow();
    void buildRankRow();
    // A text cell centred at (x, 0); an empty text adds nothing.
    void addCell(const std::string& text, float x);

protected:
    friend struct engine::RefFactory;
    using MyListAdapterBase::MyListAdapterBase;
};

#pragma once
// One friend's results (screen 10): the friend's avatar, nickname and two captioned numbers
// in an information panel, and under them a scrolling table of the friend's songs with best
// score and rank, framed by the panel's top and bottom slices. The back button returns to
// the friend list.
//
// The screen owns its parts through the tree; the members are handles onto them.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "ground/StringTable.h"
#include "ui/BaseLayer.h"

class MyLazyImageView;
class MyListView;

class FriendInfoListScene : public BaseLayer {
public:
    static constexpr float kClipTop = 230.f;
    static constexpr float kClipBottom = 20.f;
    static constexpr float kPanelScale = 0.7f;
    static constexpr engine::Vec2 kPanelCentre{400, 210};
    // Pixel rows of the panel's top slice at least; it reaches down to the background's top
    // band at any picture height (see panelTopRows).
    static constexpr float kPanelTopRows = 255.f;
    static constexpr float kPanelBottomRows = 55.f;
    static constexpr engine::Vec2 kAvatarPosition{264, 340};
    static constexpr engine::Vec2 kNamePosition{310, 360};
    static constexpr float kFontSize = 20.f;
    // Gap between a caption and its number.
    static constexpr float kNumberGap = 10.f;
    static constexpr engine::Vec2 kTableHome{300, 220};
    static constexpr float kTableBottomMargin = 30.f;
    // Field 4 of a friend with nothing to count: the second number is then left out.
    static constexpr const char* kNoFirstNumber = "0";

    // `rows`: row 0 the friend row, then the friend's song rows.
    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<FriendInfoListScene> create(const StringTable& rows);

    bool init() override;

    // Builds the song table when the friend has song rows; called once at the end of building.
    void refreshCallback() override;
    // The back button, to the friend list; ignored while loading.
    void mainMenuCallback(engine::Ref* sender) override;

    [[nodiscard]] const std::vector<std::string>& getFriendInfo() const { return friendInfo; }
    [[nodiscard]] const StringTable& getSongDatas() const { return songDatas; }
    [[nodiscard]] MyLazyImageView* getAvatar() const { return avatar.get(); }
    [[nodiscard]] engine::Label* getName() const { return name.get(); }
    // The number after caption 0 and the one after caption 1 (null when not shown).
    [[nodiscard]] engine::Label* getFirstNumber() const { return firstNumber.get(); }
    [[nodiscard]] engine::Label* getSecondNumber() const { return secondNumber.get(); }
    [[nodiscard]] MyListView* getTable() const { return table.get(); }

private:
    [[nodiscard]] const std::string& field(size_t index) const;
    // The top slice's rows: kPanelTopRows, or more where the slice would otherwise end above
    // the background's top band and leave a strip of the band over the panel.
    static float panelTopRows();
    void addAvatarAndName();
    // A black label of `text` with its left edge at its position.
    static engine::RefPtr<engine::Label> makeText(const std::string& text);
    // `number` as a child of `caption`, its left edge 10 points after the caption's end.
    static engine::RefPtr<engine::Label> addNumber(engine::Label& caption, const std::string& number);
    void addDecoration();

    std::vector<std::string> friendInfo;
    StringTable songDatas;
    engine::RefPtr<MyLazyImageView> avatar;
    engine::RefPtr<engine::Label> name;
    engine::RefPtr<engine::Label> firstNumber;
    engine::RefPtr<engine::Label> secondNumber;
    engine::RefPtr<MyListView> table;

protected:
    friend struct engine::RefFactory;
    explicit FriendInfoListScene(const StringTable& rows);
};

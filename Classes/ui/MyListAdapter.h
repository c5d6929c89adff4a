#pragma once
// The row of a player list (kinds LIST_FRIENDS, LIST_RECOMMEND, LIST_INVITE): a background
// strip, the player's avatar, name and two captioned numbers, and an action button whose tap
// the parent list view forwards to its screen with this row's index. Its footprint is the
// background picture's size at the row scale.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "ui/MyListAdapterBase.h"

class MyListAdapter : public MyListAdapterBase {
public:
    static constexpr float kScale = 0.83f;
    static constexpr float kFontSize = 20.f;
    static constexpr float kBackgroundX = -25.f;
    static constexpr float kAvatarX = 50.f;
    static constexpr float kTextGap = 30.f;
    static constexpr float kNumberGap = 10.f;
    static constexpr float kLineInset = 10.f;
    static constexpr float kButtonX = 560.f;
    // Field 4 of a row with nothing to count: the second number is then left out.
    static constexpr const char* kNoFirstNumber = "0";

    // Null when the row cannot be built.
    static engine::RefPtr<MyListAdapter> create(int rowIndex, int kind, std::vector<std::string> row);

    bool init() override;

    // The row button's callback: the parent list view's itemCallback(row index, kind).
    void checkDetailCallback(engine::Ref* sender);

    // The button's picture for `kind`, or null for kinds without a button.
    static const char* buttonPicture(int kind);

private:
    // Adds the remote avatar of field 3 at (kAvatarX, 0) and returns its placeholder's size,
    // which the texts are laid out around.
    engine::Size addAvatar();
    // A black label with its left edge at x and its centre at y; null when it cannot be made.
    engine::RefPtr<engine::Label> addText(const std::string& text, float x, float y);
    void addButton();

protected:
    friend struct engine::RefFactory;
    using MyListAdapterBase::MyListAdapterBase;
};

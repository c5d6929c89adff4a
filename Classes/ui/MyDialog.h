#pragma once
// A message box: a background picture, a message of one or more centred black lines, and two
// picture buttons (tags 1 and 2). The first press of either button makes it inactive and
// invisible, tells the parent screen tabCallback(button tag, kind) and removes the dialog;
// later presses do nothing. The dialog takes no touches itself: the screen that shows it
// disables its own buttons meanwhile. The caller adds it (z-order 600 in every use).

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "ui/BaseLayer.h"

class DropSprite;
namespace engine { class Label; }

class MyDialog : public BaseLayer {
public:
    static constexpr int kFirstButtonTag = 1;
    static constexpr int kSecondButtonTag = 2;
    static constexpr float kButtonScale = 0.8f;
    // The buttons stand on the card, in its lower part.
    static constexpr int kButtonZ = 1;
    static constexpr float kBackgroundScale = 0.9f;
    static constexpr float kButtonOffsetX = 100.f;
    static constexpr float kButtonOffsetY = -40.f;
    static constexpr float kBoxOffsetY = 50.f;
    static constexpr float kSingleLineOffsetY = 60.f;
    static constexpr const char* kFont = "黑体";
    static constexpr float kFontSize = 20.f;
    // One line of a laid-out message: the bytes [begin, begin + length) of the text at height y.
    struct Line {
        size_t begin = 0;
        size_t length = 0;
        float y = 0.f;
    };
    // Lays out a message of `text` (UTF-8) whose whole-text label measures `labelSize`, for a
    // background `backgroundWidth` wide (unscaled), on a screen of height `screenHeight`: the
    // label's width over its characters gives a character's width, and a line holds as many
    // as 0.405 of the background's width. Short texts, and measurements that leave no room to
    // count with, give one line at H/2 + 60. Cuts never split a character; single-byte text
    // breaks at the space before a word that would not fit (a longer word where the line is
    // full), the space itself dropped.
    static std::vector<Line> layoutMessage(const std::string& text, engine::Size labelSize, float backgroundWidth,
                                           float screenHeight);

    static engine::RefPtr<MyDialog> create(const std::string& background, const std::string& firstButton,
                                           const std::string& secondButton, const std::string& text, int kind);

    bool init() override;

    // Either button was pressed (the sender is the button).
    void tabCallback(engine::Ref* sender);
    using BaseLayer::tabCallback;

    void setActive(bool on) { active = on; }
    [[nodiscard]] bool isActive() const { return active; }
    [[nodiscard]] int getKind() const { return kind; }
    [[nodiscard]] engine::Sprite* getDialogBackground() const { return dialogBackground.get(); }
    // Null when its picture is missing.
    [[nodiscard]] DropSprite* getFirstButton() const { return firstButton.get(); }
    [[nodiscard]] DropSprite* getSecondButton() const { return secondButton.get(); }
    [[nodiscard]] engine::Sprite* getShade() const { return shade.get(); }
    [[nodiscard]] const std::vector<engine::RefPtr<engine::Label>>& getLines() const { return lines; }

private:
    engine::RefPtr<DropSprite> makeButton(const std::string& picture, float x, int tag);
    void layOutText();

    std::string backgroundPicture;
    std::string firstButtonPicture;
    std::string secondButtonPicture;
    engine::RefPtr<engine::Sprite> dialogBackground;
    engine::RefPtr<DropSprite> firstButton;
    engine::RefPtr<DropSprite> secondButton;
    engine::RefPtr<engine::Sprite> shade;
    bool active = true;
    std::string text;
    int kind = 0;
    std::vector<engine::RefPtr<engine::Label>> lines;

protected:
    friend struct engine::RefFactory;
    MyDialog(std::string backgroundName, std::string firstButtonName, std::string secondButtonName,
             std::string message, int dialogKind);
};

/*
 * Builds a message box in init(): it hides the nodes inherited from BaseLayer, adds a shade, two
 * buttons and a background picture, then turns the message into one or more black labels. The pure
 * function layoutMessage() decides where the text is cut and how high each line sits, while
 * layOutText() measures the text for it and makes the labels. Both buttons report to
 * tabCallback(), which uses the active flag to let one press through, tells the parent and takes
 * the dialog off the screen.
 */
#include "ui/MyDialog.h"

#include <algorithm>

#include "app/ScreenMetrics.h"
#include "engine/nodes/Label.h"
#include "ui/DropSprite.h"
#include "ui/Pictures.h"
#include "ui/WidgetOwner.h"

namespace {

constexpr const char* kShadePicture = "mengban.png";
// Share of the background's width one line may fill, and of a label's width per character.
constexpr float kLineWidthShare = 0.9f * 0.45f;
constexpr float kCharWidthShare = 0.9f;

// UTF-8 continuation bytes carry the top bits 10: 0xB8 matches, while ASCII and lead bytes such as
// 0xE4 do not.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// `cut` moved back to the start of the UTF-8 character it falls in.
size_t characterStart(const std::string& text, size_t cut) {
    while (cut > 0 && cut < text.size() && isContinuationByte(text[cut])) --cut;
    // A cut at 0 or at the end of the text is returned unchanged. In a text of a 2-byte and then a
    // 3-byte character, a cut at 3 moves back to 2.
    return cut;
}

}  // namespace

// Example: 90 bytes count as 30 characters; a label 610 wide gives 18 per character, and a
// background 500 wide gives 202 / 18 = 11 per line. That makes 3 lines cut at bytes 33 and 66, one
// label height above, at and below the box centre.
std::vector<MyDialog::Line> MyDialog::layoutMessage(const std::string& text, engine::Size labelSize,
                                                    float backgroundWidth, float screenHeight) {
    const std::vector<Line> single{{0, text.size(), screenHeight / 2 + kSingleLineOffsetY}};
    const int chars = static_cast<int>(text.size()) / kBytesPerChar;
    if (chars == 0) return single;
    const int charWidth = static_cast<int>(labelSize.width * kCharWidthShare / static_cast<float>(chars));
    // Widths are truncated to whole units, so a very narrow label can give 0 here, which the next
    // division could not take.
    if (charWidth <= 0) return single;
    const int perLine = static_cast<int>(backgroundWidth * kLineWidthShare / static_cast<float>(charWidth));
    if (perLine <= 0 || chars < perLine) return single;

    const int lineCount = chars / perLine + (chars % perLine ? 1 : 0);
    std::vector<Line> lines;
    size_t begin = 0;
    for (int i = 0; i < lineCount; ++i) {
        const bool last = i == lineCount - 1;
        const size_t nominalEnd = static_cast<size_t>(kBytesPerChar) * static_cast<size_t>(perLine) * static_cast<size_t>(i + 1);
        // The last line runs to the end of the text and so picks up the bytes lost in the division
        // by 3. The max() stops a cut that moved back from falling before begin, where the
        // unsigned length would wrap around.
        const size_t end = last ? text.size() : std::max(begin, characterStart(text, nominalEnd));
        // The integer half puts an even count above centre: 4 lines get the offsets 2, 1, 0 and
        // -1.
        const float y = screenHeight / 2 + kBoxOffsetY + labelSize.height * static_cast<float>(lineCount / 2 - i);
        lines.push_back({begin, end - begin, y});
        begin = end;
    }
    return lines;
}

engine::RefPtr<MyDialog> MyDialog::create(const std::string& background, const std::string& firstButton,
                                          const std::string& secondButton, const std::string& text, int kind) {
    engine::RefPtr<MyDialog> dialog = engine::makeRef<MyDialog>(background, firstButton, secondButton, text, kind);
    return dialog->init() ? dialog : nullptr;
}

MyDialog::MyDialog(std::string backgroundName, std::string firstButtonName, std::string secondButtonName,
                   std::string message, int dialogKind)
    : backgroundPicture(std::move(backgroundName)),
      firstButtonPicture(std::move(firstButtonName)),
      secondButtonPicture(std::move(secondButtonName)),
      text(std::move(message)),
      kind(dialogKind) {}

bool MyDialog::init() {
    if (!BaseLayer::init()) return false;
    backMenu->setVisible(false);
    maskSprite->setVisible(false);
    background->setVisible(false);
    bottomBackground->setVisible(false);

    const engine::Vec2 boxCentre{SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2 + kBoxOffsetY};
    shade = spriteOrPlaceholder(kShadePicture);
    shade->setPosition(boxCentre);
    addChild(shade, 0);
    firstButton = makeButton(firstButtonPicture, SCREEN_WIDTH / 2 - kButtonOffsetX, kFirstButtonTag);
    secondButton = makeButton(secondButtonPicture, SCREEN_WIDTH / 2 + kButtonOffsetX, kSecondButtonTag);
    dialogBackground = spriteOrPlaceholder(backgroundPicture);
    dialogBackground->setPosition(boxCentre);
    dialogBackground->setScale(kBackgroundScale);
    addChild(dialogBackground, 0);

    // Must come after dialogBackground exists, because its width sets the line length.
    layOutText();
    active = true;
    return true;
}

engine::RefPtr<DropSprite> MyDialog::makeButton(const std::string& picture, float x, int tag) {
    engine::RefPtr<DropSprite> button = DropSprite::create(picture, this, &MyDialog::tabCallback);
    if (!button) return nullptr;  // logged; the dialog shows without it
    button->setPosition(x, SCREEN_HEIGHT / 2 + kButtonOffsetY);
    button->setScale(kButtonScale);
    addChild(button, 0, tag);
    return button;
}

void MyDialog::layOutText() {
    engine::RefPtr<engine::Label> whole = engine::Label::create(text, kFont, kFontSize);
    if (!whole) return;
    const float backgroundWidth = dialogBackground->getContentSize().width;
    const std::vector<Line> layout = layoutMessage(text, whole->getContentSize(), backgroundWidth, SCREEN_HEIGHT);
    for (const Line& line : layout) {
        // A one-line layout reuses the label that was made for measuring.
        engine::RefPtr<engine::Label> label =
            layout.size() == 1 ? whole : engine::Label::create(text.substr(line.begin, line.length), kFont, kFontSize);
        // A line whose label fails is left out; the others keep their heights.
        if (!label) continue;
        label->setColor({0, 0, 0});
        label->setPosition(SCREEN_WIDTH / 2, line.y);
        addChild(label, 0);
        lines.push_back(label);
    }
}

void MyDialog::tabCallback(engine::Ref* sender) {
    if (!active) return;
    active = false;
    setVisible(false);
    // Holds the dialog until the function ends, since the screen's callback or the removal may
    // drop the last other reference. The parent is told first, because after the removal
    // getParent() would no longer find it.
    const engine::RefPtr<MyDialog> keepAlive(this);
    const auto* button = dynamic_cast<engine::Node*>(sender);
    if (auto* screen = dynamic_cast<WidgetOwner*>(getParent()))
        screen->tabCallback(button ? button->getTag() : 0, kind);
    removeFromParent(true);
}

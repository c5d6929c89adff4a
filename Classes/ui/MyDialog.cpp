#include "ui/MyDialog.h"

#include <algorithm>

#include "engine/nodes/Label.h"
#include "ground/ScreenMetrics.h"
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

// A single-byte character that is part of a word: lines of such text break between words.
bool isWordByte(char c) { return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x80; }

// Byte offsets of the starts of the UTF-8 characters of `text`, and its size last.
std::vector<size_t> characterStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if (!isContinuationByte(text[i])) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// The characters [begin, end) of one line, `next` the first of the following line.
struct LineSpan {
    size_t begin, end, next;
};

// Cuts `text` (characters at `starts`) into lines of at most `perLine` characters; a cut that
// would fall inside a word of single-byte text moves back to the space before the word (a
// word longer than a line is cut where the line is full), and spaces at a cut are dropped.
std::vector<LineSpan> cutLines(const std::string& text, const std::vector<size_t>& starts, size_t perLine) {
    const size_t chars = starts.size() - 1;
    std::vector<LineSpan> spans;
    for (size_t begin = 0; begin < chars;) {
        size_t end = std::min(chars, begin + perLine), next = end;
        if (end < chars && isWordByte(text[starts[end - 1]]) && isWordByte(text[starts[end]])) {
            for (size_t space = end; space > begin + 1; --space) {
                if (text[starts[space - 1]] == ' ') {
                    end = space - 1;
                    next = space;
                    break;
                }
            }
        }
        while (next < chars && text[starts[next]] == ' ') ++next;
        spans.push_back({begin, end, next});
        begin = next;
    }
    return spans;
}

}  // namespace

std::vector<MyDialog::Line> MyDialog::layoutMessage(const std::string& text, engine::Size labelSize,
                                                    float backgroundWidth, float screenHeight) {
    const std::vector<Line> single{{0, text.size(), screenHeight / 2 + kSingleLineOffsetY}};
    const std::vector<size_t> starts = characterStarts(text);
    const int chars = static_cast<int>(starts.size()) - 1;
    if (chars == 0) return single;
    const int charWidth = static_cast<int>(labelSize.width * kCharWidthShare / static_cast<float>(chars));
    if (charWidth <= 0) return single;
    const int perLine = static_cast<int>(backgroundWidth * kLineWidthShare / static_cast<float>(charWidth));
    if (perLine <= 0 || chars < perLine) return single;

    const std::vector<LineSpan> spans = cutLines(text, starts, static_cast<size_t>(perLine));
    const int lineCount = static_cast<int>(spans.size());
    std::vector<Line> lines;
    for (int i = 0; i < lineCount; ++i) {
        const LineSpan& span = spans[static_cast<size_t>(i)];
        const float y = screenHeight / 2 + kBoxOffsetY + labelSize.height * static_cast<float>(lineCount / 2 - i);
        lines.push_back({starts[span.begin], starts[span.end] - starts[span.begin], y});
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
    addChild(button, kButtonZ, tag);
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

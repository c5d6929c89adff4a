#include "ui/BaseLayer.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "ground/ScreenMetrics.h"
#include "net/MyHttpUtils.h"
#include "ui/DropSprite.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Pictures.h"

namespace {
constexpr const char* kBackgroundPicture = "bg_main_1.png";
constexpr const char* kBottomBackgroundPicture = "bg_main_3.png";
constexpr const char* kMaskPicture = "mengban.png";
constexpr const char* kBackPicture = "back.png";
constexpr const char* kClipPicture = "bg_main.png";
constexpr const char* kLoadingCircle = "loading_circle.png";
constexpr const char* kLoadingPanel = "loading_bg.png";
constexpr const char* kToastPicture = "bg_toast.png";
constexpr const char* kToastFirstButton = "btn_ok.png";
constexpr const char* kToastSecondButton = "btn_cancle.png";
// The toast's picture height share used for its hidden and shown places.
constexpr float kToastHeightShare = 0.9f;
constexpr float kToastShownGap = 15.f;
}  // namespace

using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

BaseLayer::BaseLayer() = default;
BaseLayer::~BaseLayer() = default;

bool BaseLayer::init() {
    if (!Layer::init()) return false;
    toast = nullptr;
    const Vec2 centre{SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2};

    background = spriteOrPlaceholder(kBackgroundPicture);
    background->setPosition(centre);
    addChild(background, kBackgroundZ);

    maskSprite = spriteOrPlaceholder(kMaskPicture);
    maskSprite->setPosition(centre);
    addChild(maskSprite, kMaskZ);

    bottomBackground = spriteOrPlaceholder(kBottomBackgroundPicture);
    bottomBackground->setPosition(SCREEN_WIDTH / 2, kBottomBackgroundY);
    addChild(bottomBackground, kBottomBackgroundZ);

    buildBackButton();

    loading = Loading::create(kLoadingCircle, kLoadingPanel, false);
    if (loading) {
        loading->setPosition(centre);
        addChild(loading, kLoadingZ);
    }
    return true;
}

void BaseLayer::buildBackButton() {
    RefPtr<engine::MenuItemSprite> back =
        MyMenuItemSprite::create(kBackPicture, kBackButtonRatio, this, &BaseLayer::mainMenuCallback);
    backMenu = engine::Menu::create();
    backMenu->setPosition(0, 0);
    addChild(backMenu, kBackMenuZ);
    if (!back) return;  // logged; the screen keeps an empty back menu
    back->setTag(kBackButtonTag);
    backButtonSize = back->getContentSize();
    backButtonPosition = {SCREEN_WIDTH - backButtonSize.width / 2, SCREEN_HEIGHT - backButtonSize.height / 2};
    back->setPosition(backButtonPosition);
    backMenu->addChild(back, 0, kBackButtonTag);
}

// --- callbacks ------------------------------------------------------------------------

void BaseLayer::mainMenuCallback(engine::Ref*) {}
void BaseLayer::itemClickCallback(int) {}
void BaseLayer::itemClickCallback(int, std::vector<std::string>) {}
void BaseLayer::refreshCallback() {}
void BaseLayer::tabCallback(int) {}
void BaseLayer::tabCallback(int, int) {}
void BaseLayer::downloadCallback() {}
void BaseLayer::loadmoreCallback() {}

// --- background clipping --------------------------------------------------------------

void BaseLayer::addBand(const std::string& picture, const Rect& rect, Vec2 centre, int z, bool masked) {
    if (rect.size.height <= 0 || rect.size.width <= 0) return;
    RefPtr<Sprite> band = spriteOrPlaceholder(picture, rect);
    band->setPosition(centre);
    addChild(band, z);
    if (!masked) return;
    RefPtr<Sprite> mask = spriteOrPlaceholder(kMaskPicture, rect);
    mask->setPosition(centre);
    addChild(mask, z);
}

void BaseLayer::clipBackground(float top) {
    maskSprite->setVisible(false);
    clipHeight = top;
    const float w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
    addBand(kClipPicture, {0, 0, w, top}, {w / 2, h - top / 2}, kUpperBandZ, true);
    addBand(kClipPicture, {0, top, w, h - top}, {w / 2, (h - top) / 2}, kLowerBandZ, true);
}

void BaseLayer::clipBackground(float top, float bottom) {
    maskSprite->setVisible(false);
    clipHeight = top;
    const Size picture = pictureSize(kClipPicture);
    const float w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
    const float middle = h - top - bottom;
    addBand(kClipPicture, {0, 0, picture.width, top}, {w / 2, h - top / 2}, kUpperBandZ, true);
    addBand(kClipPicture, {0, top, picture.width, middle}, {w / 2, h - top - middle / 2}, kLowerBandZ, true);
    addBand(kClipPicture, {0, picture.height - bottom, picture.width, bottom}, {w / 2, bottom / 2}, kUpperBandZ,
            true);
}

void BaseLayer::clipBackground2(float top, float bottom) {
    maskSprite->setVisible(false);
    background->setVisible(false);
    clipHeight = top;
    const Size upper = pictureSize(kBackgroundPicture);
    const Size lower = pictureSize(kBottomBackgroundPicture);
    const float w = SCREEN_WIDTH, h = SCREEN_HEIGHT;
    const float upperRest = upper.height - top;
    const float lowerRest = lower.height - bottom;
    addBand(kBackgroundPicture, {0, 0, upper.width, top}, {w / 2, h - top / 2}, kUpperBandZ, false);
    addBand(kBackgroundPicture, {0, top, upper.width, upperRest}, {w / 2, h - top - upperRest / 2}, kLowerBandZ,
            false);
    addBand(kBottomBackgroundPicture, {0, lower.height - bottom, lower.width, bottom}, {w / 2, bottom / 2},
            kUpperBandZ, false);
    addBand(kBottomBackgroundPicture, {0, 0, lower.width, lowerRest}, {w / 2, bottom + lowerRest / 2}, kLowerBandZ,
            false);
}

// --- request poll -----------------------------------------------------------------------

void BaseLayer::sendRequest() {
    runAction(engine::Sequence::create({
        engine::DelayTime::create(kRequestPollDelay),
        engine::CallFunc::create([this] { delayAction(); }),
    }));
    MyHttpUtils::shareMyHttpUtils()->sendRequest();
}

void BaseLayer::delayAction() { schedule(&BaseLayer::showScheduler, 0.f); }

void BaseLayer::showScheduler(float) {
    if (!MyHttpUtils::s_pIsThreadEnd) return;
    engine::log("==========thread end ============");
    // Unscheduled first: the poll has ended whatever the callback goes on to do.
    unschedule(&BaseLayer::showScheduler);
    refreshCallback();
}

// --- toast ------------------------------------------------------------------------------

void BaseLayer::showToast(const std::string& text, float) {
    if (toast) return;
    toast = MyDialog::create(kToastPicture, kToastFirstButton, kToastSecondButton, text, kToastKind);
    if (!toast) return;
    addChild(toast, kToastZ);
    const float h = pictureSize(kToastPicture).height;
    const Vec2 hidden{0, SCREEN_HEIGHT / 2 + h / 2 * kToastHeightShare};
    const Vec2 shown{0, SCREEN_HEIGHT / 2 - h * kToastHeightShare - kToastShownGap};
    toast->setPosition(hidden);
    toast->getShade()->setVisible(false);
    if (DropSprite* button = toast->getFirstButton()) button->setVisible(false);
    if (DropSprite* button = toast->getSecondButton()) button->setVisible(false);
    toast->setActive(false);
    toast->runAction(engine::Sequence::create({
        engine::MoveTo::create(kToastSlideSeconds, shown),
        engine::DelayTime::create(kToastHoldSeconds),
        engine::MoveTo::create(kToastSlideSeconds, hidden),
        engine::CallFunc::create([this] { removeToast(); }),
    }));
}

void BaseLayer::removeToast() {
    if (toast) toast->removeFromParent(true);
    toast = nullptr;
    engine::log("removeToast");
}

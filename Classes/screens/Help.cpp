#include "screens/Help.h"

#include <cmath>
#include <cstdlib>

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Menu.h"
#include "engine/platform/UserDefault.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "screens/MyRoundBy.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Pictures.h"

using engine::FiniteTimeAction;
using engine::RefPtr;
using engine::Sprite;
using engine::Vec2;

namespace {

struct PageEntry {
    const char* picture;
    float demoPeriod;  // seconds between demo starts
};
constexpr PageEntry kPages[Help::kPageCount] = {
    {"help_1.png", 4.5f},
    {"help_2.png", 4.5f},
    {"help_3.png", 2.3f},
    {"help_4.png", 3.8f},
};

constexpr const char* kMenuBackground = "bg_main.png";
constexpr const char* kMaskPicture = "mengban.png";
constexpr const char* kPagesBackground = "bg_help.png";
constexpr const char* kPagesFrame = "bg_help_up.png";
constexpr const char* kLiftedHandPicture = "help_hand_1.png";
constexpr const char* kPressingHandPicture = "help_hand_2.png";
constexpr const char* kPreviousPicture = "btn_pre.png";
constexpr const char* kNextPicture = "btn_next.png";
constexpr const char* kYes = "yes";

// The window frame's strips: the menu background's left and right margins.
constexpr float kFrameLeft = 170.f;
constexpr float kFrameRight = 160.f;

constexpr float kButtonRatio = 0.83f;
constexpr float kPreviousX = 210.f;
// As far right of the centre as the previous button is left of it: at 600 the button
// straddled the frame's right border (x 624).
constexpr float kNextX = 590.f;
constexpr float kButtonOffsetY = -60.f;

// A page's x beyond which a move is refused: page 0 this far right, the last page this far left.
constexpr float kFirstPageLimitShare = 0.7f;
constexpr float kLastPageLimitShare = 0.3f;

// The demo hand.
constexpr int kLifted = 0;
constexpr int kPressing = 1;
constexpr float kHandFrameSeconds = 0.3f;
constexpr float kHandMoveSeconds = 0.5f;
constexpr float kVanishSeconds = 0.01f;
constexpr int kTapFrames[] = {kLifted, kPressing, kLifted};
constexpr int kPressFrames[] = {kLifted, kPressing};
constexpr int kReleaseFrames[] = {kPressing, kLifted};
constexpr int kTapPage = 0;
constexpr int kDragPage = 2;
constexpr Vec2 kTapStart{400.f, 150.f + Help::kPageOffsetY};
constexpr Vec2 kTapSecond{550.f, 120.f + Help::kPageOffsetY};
constexpr Vec2 kTapThird{315.f, 120.f + Help::kPageOffsetY};
constexpr Vec2 kDragStart{360.f, 160.f + Help::kPageOffsetY};
constexpr Vec2 kDragEnd{500.f, 140.f + Help::kPageOffsetY};
constexpr Vec2 kCircleStart{480.f, 160.f + Help::kPageOffsetY};
constexpr Vec2 kCircleCentre{425.f, 160.f + Help::kPageOffsetY};
constexpr float kCircleRadius = 1.f;  // replaced by the distance from the start
constexpr float kCircleAngle = 720.f;
constexpr float kCircleSeconds = 2.f;

template <size_t N>
constexpr int frameCount(const int (&)[N]) {
    return static_cast<int>(N);
}

}  // namespace

int Help::parent = Help::kFromMainMenu;

RefPtr<engine::Scene> Help::scene() {
    RefPtr<Help> layer = create();
    if (!layer) return nullptr;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

RefPtr<Help> Help::create() {
    RefPtr<Help> layer = engine::makeRef<Help>();
    return layer->init() ? layer : nullptr;
}

bool Help::init() {
    if (!BaseLayer::init()) return false;
    addBgCenter(kFrameLeft, kFrameRight);
    engine::UserDefault::instance().setStringForKey(kCheckedKey, kYes);
    addPages();
    addBgLR(kFrameLeft, kFrameRight);
    currentPage = 0;
    demoPeriod = kPages[0].demoPeriod;
    addButtons();
    RefPtr<Sprite> frame = spriteOrPlaceholder(kPagesFrame);
    frame->setScale(pageScale);
    frame->setPosition(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2 + kPageOffsetY);
    addChild(frame, kZ);
    addHands();
    setTouchEnabled(true);
    startAnimation();
    return true;
}

// --- construction -----------------------------------------------------------------------

void Help::addMaskedStrip(float left, float width, float centreX) {
    const engine::Size picture = pictureSize(kMenuBackground);
    const engine::Rect rect{left, 0, width, picture.height};
    for (const char* name : {kMenuBackground, kMaskPicture}) {
        RefPtr<Sprite> strip = spriteOrPlaceholder(name, rect);
        strip->setPosition(centreX, SCREEN_HEIGHT / 2);
        addChild(strip, kZ);
    }
}

void Help::addBgCenter(float left, float right) {
    const float width = pictureSize(kMenuBackground).width - left - right;
    addMaskedStrip(left, width, left + width / 2);
}

void Help::addBgLR(float left, float right) {
    background->setVisible(false);
    maskSprite->setVisible(false);
    bottomBackground->setVisible(false);
    addMaskedStrip(0, left, left / 2);
    addMaskedStrip(SCREEN_WIDTH - right, right, SCREEN_WIDTH - right / 2);
}

void Help::addPages() {
    RefPtr<Sprite> back = spriteOrPlaceholder(kPagesBackground);
    back->setScale(pageScale);
    back->setPosition(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2 + kPageOffsetY);
    addChild(back, kZ);
    firstPageX = SCREEN_WIDTH / 2;
    for (int i = 0; i < pageCount; ++i) {
        RefPtr<Sprite> page = spriteOrPlaceholder(kPages[i].picture);
        if (i == 0) pageSize = page->getContentSize();
        page->setScale(pageScale);
        page->setPosition(firstPageX + static_cast<float>(i) * getPageStep(), SCREEN_HEIGHT / 2 + kPageOffsetY);
        addChild(page, kZ);
        pages[static_cast<size_t>(i)] = page;
    }
}

void Help::addButtons() {
    const float y = SCREEN_HEIGHT / 2 + kButtonOffsetY + kPageOffsetY;
    RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    previousButton = MyMenuItemSprite::create(kPreviousPicture, kButtonRatio, this, &Help::mainMenuCallback);
    if (previousButton) {
        previousButton->setPosition(kPreviousX, y);
        previousButton->setVisible(false);
        menu->addChild(previousButton, 0, kPreviousTag);
    }
    nextButton = MyMenuItemSprite::create(kNextPicture, kButtonRatio, this, &Help::mainMenuCallback);
    if (nextButton) {
        nextButton->setPosition(kNextX, y);
        menu->addChild(nextButton, 0, kNextTag);
    }
    addChild(menu, kZ);
}

void Help::addHands() {
    liftedHand = spriteOrPlaceholder(kLiftedHandPicture);
    pressingHand = spriteOrPlaceholder(kPressingHandPicture);
    demoHand = spriteOrPlaceholder(kLiftedHandPicture);
    for (const RefPtr<Sprite>& hand : {liftedHand, pressingHand, demoHand}) {
        hand->setVisible(false);
        hand->setScale(1.f);
        addChild(hand, kZ);
    }
}

// --- buttons ----------------------------------------------------------------------------

void Help::mainMenuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    switch (item->getTag()) {
        case kPreviousTag:
            // The whole demo stops, timer included, so the new page's demo starts only once
            // the slide has ended.
            stopAnimation();
            slidePre();
            break;
        case kNextTag:
            stopAnimation();
            slideNext();
            break;
        case kBackButtonTag:
            if (parent == kFromMainMenu) GameApp::ChangeScene(SceneId::kMainMenu);
            else if (parent == kFromChooser) GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
            break;
        default:
            break;
    }
}

// --- swiping ----------------------------------------------------------------------------

void Help::onTouchesBegan(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    touchesDown += static_cast<int>(touches.size());
    beginTouch(touches.front()->getLocation());
}

void Help::onTouchesMoved(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    moveTouch(touches.front()->getLocation());
}

void Help::onTouchesEnded(const std::vector<engine::Touch*>& touches) { touchLeft(touches); }

void Help::onTouchesCancelled(const std::vector<engine::Touch*>& touches) { touchLeft(touches); }

void Help::touchLeft(const std::vector<engine::Touch*>& touches) {
    if (touches.empty()) return;
    touchesDown -= static_cast<int>(touches.size());
    if (touchesDown < 0) touchesDown = 0;
    endTouch();
}

void Help::beginTouch(Vec2 location) {
    stopAnimation();
    // A finger holds the pages where they are: a slide under way would overwrite the drag.
    for (const RefPtr<Sprite>& page : pages) page->stopAllActions();
    lastPoint = location;
}

void Help::moveTouch(Vec2 location) {
    lastDelta = location.x - lastPoint.x;
    const bool pastFirst = pages.front()->getPositionX() >= SCREEN_WIDTH * kFirstPageLimitShare && lastDelta > 0;
    const bool pastLast = pages.back()->getPositionX() <= SCREEN_WIDTH * kLastPageLimitShare && lastDelta < 0;
    if (pastFirst || pastLast) return;  // the last point stays at the last accepted move
    dragTotal += lastDelta;
    for (const RefPtr<Sprite>& page : pages) page->setPositionX(page->getPositionX() + lastDelta);
    lastPoint = location;
}

void Help::endTouch() {
    const float threshold = getPageStep() * kDragShare;
    if (std::abs(static_cast<int>(lastDelta)) >= kFlickPoints) {
        if (lastDelta > 0) slidePre();
        else slideNext();
    } else if (dragTotal > threshold) {
        slidePre();
    } else if (dragTotal < -threshold) {
        slideNext();
    } else {
        slideBack();
    }
    lastDelta = 0;
    dragTotal = 0;
}

// --- page changes -----------------------------------------------------------------------

void Help::slideNext() {
    if (currentPage < pageCount - 1) {
        firstPageX -= getPageStep();
        ++currentPage;
    }
    slideBack();
}

void Help::slidePre() {
    if (currentPage > 0) {
        firstPageX += getPageStep();
        --currentPage;
    }
    slideBack();
}

void Help::slideBack() {
    demoPeriod = kPages[currentPage].demoPeriod;
    for (int i = 0; i < pageCount; ++i) {
        Sprite* page = pages[static_cast<size_t>(i)].get();
        page->stopAllActions();
        const Vec2 target{firstPageX + static_cast<float>(i) * getPageStep(), page->getPositionY()};
        RefPtr<FiniteTimeAction> move = engine::MoveTo::create(kSlideSeconds, target);
        if (i == pageCount - 1)
            move = engine::Sequence::create({move, engine::CallFunc::create([this] { slideFinished(); })});
        page->runAction(move);
    }
    if (previousButton) previousButton->setVisible(currentPage != 0);
    if (nextButton) nextButton->setVisible(currentPage != pageCount - 1);
}

void Help::slideFinished() {
    if (touchesDown == 0) startAnimation();
}

// --- demo -------------------------------------------------------------------------------

void Help::startAnimation() {
    demoElapsed = demoPeriod;
    schedule(&Help::playAnimation, kDemoTick);
}

void Help::stopAnimation() {
    unschedule(&Help::playAnimation);
    demoHand->stopAllActions();
    demoHand->setVisible(false);
}

void Help::playAnimation(float dt) {
    demoElapsed += dt;
    if (demoElapsed < demoPeriod) return;
    demoElapsed = 0;
    runDemo();
}

RefPtr<engine::Animate> Help::getAnimation(const int* frames, int count) {
    std::vector<RefPtr<engine::SpriteFrame>> pictures;
    for (int i = 0; i < count; ++i) {
        Sprite* hand = frames[i] == kPressing ? pressingHand.get() : liftedHand.get();
        pictures.push_back(hand->displayFrame());
    }
    RefPtr<engine::Animation> animation = engine::Animation::create(pictures, kHandFrameSeconds);
    animation->setRestoreOriginalFrame(true);
    return engine::Animate::create(animation);
}

void Help::changeHandToUp() { demoHand->setDisplayFrame(liftedHand->displayFrame()); }

void Help::changeHandToPress() { demoHand->setDisplayFrame(pressingHand->displayFrame()); }

void Help::runDemo() {
    demoHand->stopAllActions();
    demoHand->setVisible(true);
    demoHand->setScale(1.f);
    // Every demo starts lifted, also after one that was stopped while the hand pressed.
    changeHandToUp();
    RefPtr<FiniteTimeAction> demo;
    if (currentPage <= kTapPage + 1) {
        demoHand->setPosition(kTapStart);
        demo = tapDemo();
    } else if (currentPage == kDragPage) {
        demoHand->setPosition(kDragStart);
        demo = dragDemo();
    } else {
        demoHand->setPosition(kCircleStart);
        demo = circleDemo();
    }
    demoHand->runAction(demo);
}

RefPtr<FiniteTimeAction> Help::tapDemo() {
    return engine::Sequence::create({
        getAnimation(kTapFrames, frameCount(kTapFrames)),
        engine::MoveTo::create(kHandMoveSeconds, kTapSecond),
        getAnimation(kTapFrames, frameCount(kTapFrames)),
        engine::MoveTo::create(kHandMoveSeconds, kTapThird),
        getAnimation(kTapFrames, frameCount(kTapFrames)),
        engine::ScaleTo::create(kVanishSeconds, 0.f),
    });
}

RefPtr<FiniteTimeAction> Help::dragDemo() {
    return engine::Sequence::create({
        getAnimation(kPressFrames, frameCount(kPressFrames)),
        engine::CallFunc::create([this] { changeHandToPress(); }),
        engine::MoveTo::create(kHandMoveSeconds, kDragEnd),
        getAnimation(kReleaseFrames, frameCount(kReleaseFrames)),
        engine::CallFunc::create([this] { changeHandToUp(); }),
        engine::ScaleTo::create(kVanishSeconds, 0.f),
    });
}

RefPtr<FiniteTimeAction> Help::circleDemo() {
    return engine::Sequence::create({
        getAnimation(kPressFrames, frameCount(kPressFrames)),
        engine::CallFunc::create([this] { changeHandToPress(); }),
        MyRoundBy::create(kCircleCentre, kCircleRadius, kCircleAngle, kCircleSeconds),
        getAnimation(kReleaseFrames, frameCount(kReleaseFrames)),
        engine::CallFunc::create([this] { changeHandToUp(); }),
        engine::ScaleTo::create(kVanishSeconds, 0.f),
    });
}

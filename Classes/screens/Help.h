#pragma once
// The help tutorial (screen 18): four picture pages side by side in a window in the middle of
// the screen. The player swipes between them or uses the previous and next buttons; on each
// page a hand acts out the gesture the page explains. Opening the screen stores
// "has_check_help" = "yes". The back button returns to whichever screen opened it
// (Help::parent). The screen owns its pictures and buttons through the tree; the members are
// handles onto those children.

#include <array>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "ui/BaseLayer.h"

class Help : public BaseLayer {
public:
    static constexpr int kPreviousTag = 1024;
    static constexpr int kNextTag = 1025;
    static constexpr int kPageCount = 4;
    static constexpr int kZ = 599;
    static constexpr float kPageScale = 0.7f;
    static constexpr float kPageOffsetY = 15.f;
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kDemoTick = 0.1f;
    // A last move at least this long (truncated to whole points) decides the direction alone.
    static constexpr int kFlickPoints = 10;
    // The share of a scaled page width a slow drag must pass to change the page.
    static constexpr float kDragShare = 0.3f;
    static constexpr const char* kCheckedKey = "has_check_help";
    // Who opened the screen: kFromMainMenu or kFromChooser.
    static constexpr int kFromMainMenu = 0;
    static constexpr int kFromChooser = 1;
    static int parent;

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<Help> create();

    bool init() override;
    // The previous, next and back buttons, by tag.
    void mainMenuCallback(engine::Ref* sender) override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;

    // Page changes: re-align the pages on the current page, one page on, one page back.
    void slideBack();
    void slideNext();
    void slidePre();

    // The demo: starts every demo period (the first at the next tick), stops and hides.
    void startAnimation();
    void stopAnimation();
    void playAnimation(float dt);
    // A 0.3 s-a-frame animation of the hand pictures listed by index, restoring the picture
    // the hand showed before it.
    engine::RefPtr<engine::Animate> getAnimation(const int* frames, int count);
    void changeHandToUp();
    void changeHandToPress();

    // The window frame: the middle strip of the menu background (x from `left` to its width
    // less `right`), then the side strips over whatever of the pages lies outside.
    void addBgCenter(float left, float right);
    void addBgLR(float left, float right);

    [[nodiscard]] int getCurrentPage() const { return currentPage; }
    [[nodiscard]] engine::Sprite* getPage(int index) const { return pages[static_cast<size_t>(index)].get(); }
    [[nodiscard]] float getFirstPageX() const { return firstPageX; }
    [[nodiscard]] float getPageStep() const { return pageSize.width * pageScale; }
    [[nodiscard]] float getDemoPeriod() const { return demoPeriod; }
    [[nodiscard]] engine::Sprite* getDemoHand() const { return demoHand.get(); }
    [[nodiscard]] engine::Sprite* getLiftedHand() const { return liftedHand.get(); }
    [[nodiscard]] engine::Sprite* getPressingHand() const { return pressingHand.get(); }
    [[nodiscard]] engine::MenuItem* getPreviousButton() const { return previousButton.get(); }
    [[nodiscard]] engine::MenuItem* getNextButton() const { return nextButton.get(); }

private:
    void addPages();
    void addButtons();
    void addHands();
    // A strip (x from `left`, `width` wide) of the menu background with the mask's cut over it.
    void addMaskedStrip(float left, float width, float centreX);
    // Starts the demo of the current page on the demo hand.
    void runDemo();
    engine::RefPtr<engine::FiniteTimeAction> tapDemo();
    engine::RefPtr<engine::FiniteTimeAction> dragDemo();
    engine::RefPtr<engine::FiniteTimeAction> circleDemo();
    // The end of a slide: the demo restarts unless a finger is still down.
    void slideFinished();
    void beginTouch(engine::Vec2 location);
    void moveTouch(engine::Vec2 location);
    void endTouch();
    // One touch of the event went up or was cancelled.
    void touchLeft(const std::vector<engine::Touch*>& touches);

    int currentPage = 0;
    engine::Vec2 lastPoint;
    std::array<engine::RefPtr<engine::Sprite>, kPageCount> pages;
    engine::Size pageSize;
    float pageScale = kPageScale;
    float lastDelta = 0.f;
    float firstPageX = 0.f;
    float dragTotal = 0.f;
    int pageCount = kPageCount;
    engine::RefPtr<engine::Sprite> demoHand;
    engine::RefPtr<engine::Sprite> liftedHand;
    engine::RefPtr<engine::Sprite> pressingHand;
    engine::RefPtr<engine::MenuItem> previousButton;
    engine::RefPtr<engine::MenuItem> nextButton;
    float demoPeriod = 0.f;
    float demoElapsed = 0.f;
    // Fingers down on the screen (not on a button).
    int touchesDown = 0;

protected:
    friend struct engine::RefFactory;
    Help() = default;
};

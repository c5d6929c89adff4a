#pragma once
// The base of every screen and of the dialog: the menu backgrounds, a darkening mask, a back
// button in the top-right corner (tag 1006), a loading indicator, a sliding toast, and the
// background clipping that lets a list pass under a fixed header and footer. It is the owner
// the widgets report to (WidgetOwner) and fixes the callbacks by which dialogs and the
// request client report to the screen that is their parent: virtual operations with empty
// defaults. The layer owns its
// furniture through the tree; the members are handles onto those children.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "ui/WidgetOwner.h"

class Loading;
class MyDialog;

class BaseLayer : public engine::Layer, public WidgetOwner {
public:
    static constexpr int kBackButtonTag = 1006;
    static constexpr int kBackgroundZ = 1;
    static constexpr int kBottomBackgroundZ = 3;
    // A list added at kListZ after a clipping is drawn over the lower bands, under the upper.
    static constexpr int kListZ = 400;
    static constexpr int kLowerBandZ = 400;
    static constexpr int kMaskZ = 400;
    static constexpr int kUpperBandZ = 401;
    static constexpr int kBackMenuZ = 600;
    static constexpr int kToastZ = 600;
    static constexpr int kLoadingZ = 700;
    static constexpr float kBottomBackgroundY = 170.f;
    static constexpr float kBackButtonRatio = 0.83f;
    static constexpr int kToastKind = 14;
    static constexpr float kToastSlideSeconds = 0.5f;
    static constexpr float kToastHoldSeconds = 1.f;
    // Delay between sending a request and the first poll of its end.
    static constexpr float kRequestPollDelay = 0.2f;

    ~BaseLayer() override;

    // The creation step: builds the furniture. False when the layer's own init fails.
    bool init() override;

    // --- callbacks, empty by default ------------------------------------------------------
    // A button was pressed; the sender is the item, its tag tells the buttons apart.
    virtual void mainMenuCallback(engine::Ref* sender);
    // Cuts "bg_main.png" into a header band (over a list) and a lower band (under it).
    virtual void clipBackground(float top);
    // Cuts "bg_main.png" into header, middle and footer bands; bottom 0 makes no footer band.
    virtual void clipBackground(float top, float bottom);
    // Cuts "bg_main_1.png" from the top and "bg_main_3.png" from the bottom, no mask pieces.
    virtual void clipBackground2(float top, float bottom);
    void itemClickCallback(int index) override;
    virtual void itemClickCallback(int index, std::vector<std::string> row);
    // Once, after the answer to the last request has been parsed.
    virtual void refreshCallback();
    void tabCallback(int index) override;
    // A dialog button was pressed: the button's tag and the kind the dialog was made with.
    void tabCallback(int tag, int kind) override;
    // The running download failed, or reached 100 % and stopped.
    void downloadCallback() override;
    void loadmoreCallback() override;

    // --- request poll -----------------------------------------------------------------------
    // Sends the request prepared in the shared RequestBean and waits for its answer: after
    // 0.2 s the layer starts polling MyHttpUtils::s_pIsThreadEnd every frame, and calls
    // refreshCallback() once when it is raised.
    void sendRequest();
    // Starts the per-frame poll (showScheduler).
    void delayAction();
    // One poll: nothing until the request has ended; then logs, stops polling and calls
    // refreshCallback() once.
    void showScheduler(float dt);

    // --- toast ------------------------------------------------------------------------------
    // Slides `text` in from above, holds it and slides it out: 2 s in all, then removeToast.
    // Dropped when a toast is already showing. `seconds` is accepted and not used.
    void showToast(const std::string& text, float seconds);
    // Removes the toast (with clean-up) and logs "removeToast".
    void removeToast();

    // --- read access --------------------------------------------------------------------
    [[nodiscard]] engine::Size getBackButtonSize() const { return backButtonSize; }
    [[nodiscard]] engine::Vec2 getBackButtonPosition() const { return backButtonPosition; }
    [[nodiscard]] MyDialog* getToast() const { return toast.get(); }
    [[nodiscard]] engine::Sprite* getMaskSprite() const { return maskSprite.get(); }
    [[nodiscard]] float getClipHeight() const { return clipHeight; }
    [[nodiscard]] engine::Menu* getBackMenu() const { return backMenu.get(); }
    [[nodiscard]] Loading* getLoading() const { return loading.get(); }
    [[nodiscard]] engine::Sprite* getBackground() const { return background.get(); }
    [[nodiscard]] engine::Sprite* getBottomBackground() const { return bottomBackground.get(); }

protected:
    engine::Size backButtonSize;
    engine::Vec2 backButtonPosition;
    engine::RefPtr<MyDialog> toast;
    engine::RefPtr<engine::Sprite> maskSprite;
    float clipHeight = 0.f;
    engine::RefPtr<engine::Menu> backMenu;
    engine::RefPtr<Loading> loading;
    engine::RefPtr<engine::Sprite> background;
    engine::RefPtr<engine::Sprite> bottomBackground;

private:
    void buildBackButton();
    // Adds the band `rect` of `picture` centred at `centre` at `z`, with the same cut of the
    // mask over it when `masked`. Bands without height are not added.
    void addBand(const std::string& picture, const engine::Rect& rect, engine::Vec2 centre, int z, bool masked);

protected:
    friend struct engine::RefFactory;
    BaseLayer();
};

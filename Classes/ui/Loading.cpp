#include "ui/Loading.h"

#include <cstdio>

#include "ui/WidgetOwner.h"
#include "net/DownloadBean.h"
#include "net/NetDatas.h"
#include "engine/base/Log.h"
#include "engine/nodes/LabelAtlas.h"
#include "ui/Pictures.h"

namespace {
constexpr const char* kShadePicture = "mengban.png";
constexpr const char* kCounterStart = "0:";
constexpr const char* kCounterShown = "0";
}  // namespace

engine::RefPtr<Loading> Loading::create(const std::string& circle, const std::string& panel, bool percentMode) {
    engine::RefPtr<Loading> loading = engine::makeRef<Loading>(circle, panel, percentMode);
    return loading->init() ? loading : nullptr;
}

Loading::Loading(std::string circlePictureName, std::string panelPictureName, bool showsPercent)
    : circlePicture(std::move(circlePictureName)), panelPicture(std::move(panelPictureName)), percentMode(showsPercent) {}

bool Loading::init() {
    if (!Sprite::init()) return false;
    shade = spriteOrPlaceholder(kShadePicture);
    addChild(shade);
    panel = spriteOrPlaceholder(panelPicture);
    panel->setScale(kPartScale);
    addChild(panel);
    circle = spriteOrPlaceholder(circlePicture);
    circle->setScale(kPartScale);
    addChild(circle);
    setVisible(false);
    if (percentMode) {
        counter = engine::LabelAtlas::create(kCounterStart, kCounterPicture, kGlyphWidth, kGlyphHeight, kFirstGlyph);
        if (counter) {
            counter->setPosition(kCounterX, kCounterY);
            addChild(counter);
        }
    }
    return true;
}

void Loading::show() {
    setVisible(true);
    if (counter) counter->setString(kCounterShown);
    schedule(&Loading::rotate, 0.f);
}

void Loading::hide() {
    setVisible(false);
    elapsed = 0.f;
    unschedule(&Loading::rotate);
}

void Loading::rotate(float dt) {
    elapsed += dt;
    circle->setRotation(elapsed * speed);
    if (percentMode) followDownload();
}

void Loading::followDownload() {
    // Each shared value is read once per frame; the download thread may change it meanwhile.
    if (NetDatas::retValue.load() != 0) {
        tellParent();
        return;
    }
    const int percent = DownloadBean::shareBean()->percent.load();
    if (percent == DownloadBean::kUnknownPercent) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d:", percent);
    if (counter) counter->setString(text);
    if (percent > 99 && NetDatas::currState.load() == NetDatas::kDownloadEnded) {
        engine::log("%s", kFinishedLogLine);
        hide();
        tellParent();
    }
}

void Loading::tellParent() {
    if (auto* screen = dynamic_cast<WidgetOwner*>(getParent())) screen->downloadCallback();
}

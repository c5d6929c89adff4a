#include "app/GameHost.h"

#include <memory>

#include "app/GameScreens.h"
#include "engine/base/Log.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/director/Director.h"
#include "engine/render/GraphicsContext.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "replay/ReplayStore.h"

namespace GameHost {
namespace {

std::unique_ptr<GameApp>& app() {
    static std::unique_ptr<GameApp> instance;
    return instance;
}

}  // namespace

void rendererInit(int width, int height) {
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    if (app()) {
        engine::restoreGraphicsContext();
        return;
    }
    GameApp::useScreens(GameScreens::table());
    app() = std::make_unique<GameApp>();
    if (!app()->run()) engine::log("GameHost: the application did not launch");
}

void frame(float dt) { GameApp::frame(dt); }

void touches(engine::TouchPhase phase, const std::vector<engine::TouchPoint>& points, double secondsAgo) {
    engine::Director::getInstance()->queueTouches(phase, points, secondsAgo);
}

void backKey() { engine::Director::getInstance()->getKeypadDispatcher()->dispatchBackClicked(); }

void pause() {
    if (app()) app()->applicationDidEnterBackground();
    ReplayStore::flush();  // a process in the background may be ended without notice
}

void resume() {
    if (app()) app()->applicationWillEnterForeground();
}

bool isEnded() { return engine::Director::getInstance()->isEnded(); }

void returnToMainMenuAfterHost() {
    if (GlobalData::useSDK == 1) GameApp::ChangeScene(SceneId::kMainMenu);
}

GameApp* application() { return app().get(); }

void shutdown() {
    engine::Director::resetInstance();
    app().reset();
    ReplayStore::flush();
}

}  // namespace GameHost

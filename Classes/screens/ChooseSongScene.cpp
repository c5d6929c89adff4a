#include "screens/ChooseSongScene.h"

#include "app/GameApp.h"
#include "app/SceneId.h"

engine::RefPtr<engine::Scene> ChooseSongScene::scene(const StringTable& rows) {
    engine::RefPtr<ChooseSongScene> layer = create(rows);
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<ChooseSongScene> ChooseSongScene::create(const StringTable& rows) {
    engine::RefPtr<ChooseSongScene> layer = engine::makeRef<ChooseSongScene>();
    layer->rows = rows;
    return layer->init() ? layer : nullptr;
}

bool ChooseSongScene::init() {
    if (!BaseLayer::init()) return false;
    setKeypadEnabled(true);
    GameApp::playBgMusic();
    return true;
}

void ChooseSongScene::mainMenuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kBackButtonTag) return;
    GameApp::playButtonEffect();
    GameApp::ChangeScene(SceneId::kMainMenu);
}

void ChooseSongScene::keyBackClicked() {
    GameApp::playButtonEffect();
    GameApp::ChangeScene(SceneId::kMainMenu);
}

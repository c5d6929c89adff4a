#include "engine/nodes/Scene.h"

#include "engine/core/Stage.h"

namespace engine {

RefPtr<Scene> Scene::create() {
    auto scene = makeRef<Scene>();
    return scene->init() ? scene : nullptr;
}

bool Scene::init() {
    setAnchorPoint({0.5f, 0.5f});
    setIgnoreAnchorPointForPosition(true);
    setContentSize(Stage::instance().getWinSize());
    return true;
}

}  // namespace engine

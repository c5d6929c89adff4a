#include "engine/render/GraphicsContext.h"

#include "engine/core/Stage.h"
#include "engine/core/NotificationCenter.h"
#include "engine/graphics/TextureCache.h"
#include "engine/render/Renderer.h"

namespace engine {

void restoreGraphicsContext() {
    if (auto* renderer = dynamic_cast<Renderer*>(Stage::instance().getRenderer())) renderer->resetDeviceCopies();
    TextureCache::instance().reloadAllTextures();
    NotificationCenter::getInstance()->postNotification(kComeToForegroundNotification, nullptr);
}

}  // namespace engine

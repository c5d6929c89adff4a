#include "engine/nodes/AssetPreloader.h"

#include "engine/core/Director.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ParticleDefinitionCache.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

Texture* pictureOf(const Node& node) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) return sprite->getTexture();
    if (const auto* atlas = dynamic_cast<const LabelAtlas*>(&node)) return atlas->getTexture();
    if (const auto* bar = dynamic_cast<const ProgressTimer*>(&node))
        return bar->getSprite() ? bar->getSprite()->getTexture() : nullptr;
    return nullptr;
}

void decodeVisible(const Node& node) {
    if (!node.isVisible()) return;
    if (Texture* texture = pictureOf(node)) texture->decode();
    for (const auto& child : node.getChildren()) decodeVisible(*child);
}

}  // namespace

bool AssetPreloader::drawing() { return Director::getInstance()->getRenderer() != nullptr; }

void AssetPreloader::picture(const std::string& file) {
    RefPtr<Texture> texture = TextureCache::instance().addImage(file);
    if (texture && drawing()) texture->decode();
}

void AssetPreloader::particleDefinition(const std::string& file) {
    ParticleDefinitionCache::instance().definitionFor(file);
}

void AssetPreloader::visiblePictures(const Node& root) {
    if (drawing()) decodeVisible(root);
}

}  // namespace engine

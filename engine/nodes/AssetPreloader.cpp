#include "engine/nodes/AssetPreloader.h"

#include "engine/core/Stage.h"
#include "engine/graphics/TextureCache.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ParticleDefinitionCache.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"

namespace engine {
namespace {

Texture* pictureOf(const Node& node) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) return sprite->getTexture();
    if (const auto* atlas = dynamic_cast<const LabelAtlas*>(&node)) return atlas->getTexture();
    if (const auto* bar = dynamic_cast<const ProgressTimer*>(&node))
        return bar->getSprite() ? bar->getSprite()->getTexture() : nullptr;
    return nullptr;
}

void prepareVisible(const Node& node, FrameRenderer& renderer) {
    if (!node.isVisible()) return;
    if (Texture* texture = pictureOf(node); texture && texture->decode()) renderer.prepareTexture(*texture);
    for (const auto& child : node.getChildren()) prepareVisible(*child, renderer);
}

}  // namespace

AssetPreloader::AssetPreloader() = default;
AssetPreloader::~AssetPreloader() = default;

FrameRenderer* AssetPreloader::renderer() { return Stage::instance().getRenderer(); }

void AssetPreloader::addPicture(const std::string& file) { items_.push_back({file, true}); }

void AssetPreloader::addParticleDefinition(const std::string& file) { items_.push_back({file, false}); }

bool AssetPreloader::step() {
    if (toCopy_) {
        if (FrameRenderer* target = renderer()) target->prepareTexture(*toCopy_);
        toCopy_ = nullptr;
        return true;
    }
    if (next_ >= items_.size()) return false;
    const Item& item = items_[next_++];
    if (!item.picture) {
        ParticleDefinitionCache::instance().definitionFor(item.file);
        return true;
    }
    RefPtr<Texture> texture = TextureCache::instance().addImage(item.file);
    if (texture && renderer() && texture->decode()) toCopy_ = texture;
    return true;
}

void AssetPreloader::finish() {
    while (step()) {
    }
}

bool AssetPreloader::isDone() const { return !toCopy_ && next_ >= items_.size(); }

void AssetPreloader::clear() {
    items_.clear();
    next_ = 0;
    toCopy_ = nullptr;
}

void AssetPreloader::visiblePictures(const Node& root) {
    if (FrameRenderer* target = renderer()) prepareVisible(root, *target);
}

}  // namespace engine

#include "engine/nodes/ParticleDefinitionCache.h"

#include "engine/platform/FileUtils.h"

namespace engine {

ParticleDefinitionCache& ParticleDefinitionCache::instance() {
    static ParticleDefinitionCache cache;
    return cache;
}

const ParticleDefinition* ParticleDefinitionCache::definitionFor(const std::string& file) {
    const std::string key = FileUtils::instance().fullPathForFilename(file);
    auto it = definitions_.find(key);
    if (it != definitions_.end()) return &it->second;
    auto definition = ParticleDefinition::loadFromFile(key);
    if (!definition) return nullptr;
    return &definitions_.emplace(key, std::move(*definition)).first->second;
}

}  // namespace engine

#pragma once
// Parsed particle definition files by resource name, for the process: a file is read and
// parsed the first time an emitter asks for it and its values are reused after that, so an
// effect started on every hit costs no file access. Emitters copy the values they get, so
// systems made from one definition are independent of each other and of the cache. A file
// that does not load is not kept: asked again, it is read again (and logged again). Files are
// looked up by their resolved path, so a change of search paths finds the right file.

#include <string>
#include <unordered_map>

#include "engine/nodes/ParticleDefinition.h"

namespace engine {

class ParticleDefinitionCache {
public:
    static ParticleDefinitionCache& instance();

    // The definition in `file`, or null (logged by the reader) when it does not load. The
    // pointer stays valid until clear().
    const ParticleDefinition* definitionFor(const std::string& file);
    // Forgets every definition; the next use of each file reads it again.
    void clear() { definitions_.clear(); }
    [[nodiscard]] size_t size() const { return definitions_.size(); }

private:
    std::unordered_map<std::string, ParticleDefinition> definitions_;
};

}  // namespace engine

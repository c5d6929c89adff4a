#pragma once
// Makes pictures and particle definitions ready ahead of their first use, so that the frame
// that first shows them does not wait for a file or a decoder. A picture is read into the
// TextureCache and, when the director has a renderer (frames are drawn), decoded; without
// one nothing is decoded, as pictures then decode only when first drawn. A definition is read
// into the ParticleDefinitionCache. Stateless; the caches own what it loads.

#include <string>

namespace engine {

class Node;

class AssetPreloader {
public:
    // A picture file by resource name; a missing one is logged by the cache.
    static void picture(const std::string& file);
    static void particleDefinition(const std::string& file);
    // When frames are drawn, decodes the pictures of `root` and of every visible node under
    // it (sprites, atlas labels, progress bars); hidden nodes and their children are left.
    static void visiblePictures(const Node& root);

private:
    static bool drawing();
};

}  // namespace engine

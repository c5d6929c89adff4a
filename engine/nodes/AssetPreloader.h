#pragma once
// Makes pictures and particle definitions ready ahead of their first use, a piece at a time,
// so that neither the frame that first shows them nor any frame of the preloading waits long
// for a file or a decoder. A picture is read into the TextureCache and, when the director has
// a renderer (frames are drawn), decoded in that step and copied for the renderer in the
// next; without a renderer nothing is decoded, as pictures then decode when first drawn. A
// definition is read into the ParticleDefinitionCache. The caches own what is loaded; the
// preloader holds only its list and the picture between its two steps.

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class FrameRenderer;
class Node;
class Texture;

class AssetPreloader {
public:
    AssetPreloader();
    ~AssetPreloader();

    // Queue a picture file (by resource name; a missing one is logged by the cache) or a
    // particle definition file.
    void addPicture(const std::string& file);
    void addParticleDefinition(const std::string& file);
    // Does one piece of the work left; false when nothing was left.
    bool step();
    // Does all the work left.
    void finish();
    [[nodiscard]] bool isDone() const;
    // Forgets the queue (what was loaded stays in the caches).
    void clear();

    // When frames are drawn, decodes and copies at once the pictures of `root` and of every
    // visible node under it (sprites, atlas labels, progress bars); hidden nodes and their
    // children are left.
    static void visiblePictures(const Node& root);

private:
    struct Item {
        std::string file;
        bool picture;
    };
    // The director's renderer, or null when frames are not drawn.
    static FrameRenderer* renderer();

    std::vector<Item> items_;
    size_t next_ = 0;
    RefPtr<Texture> toCopy_;  // decoded in the last step, copied for the renderer in the next
};

}  // namespace engine

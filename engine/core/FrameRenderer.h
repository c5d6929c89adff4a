#pragma once
// What the Director draws each frame through: the running scene handed to whoever renders
// it (the Renderer). The Stage holds a pointer and owns nothing.

namespace engine {

class Scene;
class Texture;

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void renderFrame(Scene& scene) = 0;
    // Makes the renderer's own copy of `texture` now rather than at its first draw (assets
    // made ready ahead); nothing by default.
    virtual void prepareTexture(Texture& texture) { (void)texture; }
};

}  // namespace engine

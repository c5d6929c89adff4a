#pragma once
// What the Director draws each frame through: the running scene handed to whoever renders
// it (the Renderer). The Director holds a pointer and owns nothing.

namespace engine {

class Scene;

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void renderFrame(Scene& scene) = 0;
};

}  // namespace engine

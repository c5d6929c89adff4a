#pragma once
// Draws the running scene: the Canvas that nodes draw onto and the Director's FrameRenderer.
// It maps design points to target pixels with the Stage's show-all viewport (scaled to the
// target's size) and hands every quad to its target: a software surface (headless; frames can
// be captured or saved as PNG) or a window (accelerated SDL renderer). The Renderer owns its
// target; attach it with Director::setRenderer (it detaches itself when destroyed).

#include <memory>
#include <string>

#include "engine/core/FrameRenderer.h"
#include "engine/graphics/Canvas.h"
#include "engine/graphics/Image.h"
#include "engine/render/RenderTarget.h"

namespace engine {

class Renderer : public Canvas, public FrameRenderer {
public:
    // A headless renderer drawing into a width × height surface.
    static std::unique_ptr<Renderer> createSoftware(int width, int height);
    explicit Renderer(std::unique_ptr<RenderTarget> target);
    ~Renderer() override;

    // Clears the target, clips it to the viewport and draws `scene` through Node::visit.
    void renderFrame(Scene& scene) override;
    // Shows the frame in the window (nothing to do for a surface).
    void present() { target_->present(); }
    // The frame last drawn, straight-alpha RGBA at the target's size. For a window, call it
    // between renderFrame and present.
    [[nodiscard]] Image captureFrame() { return target_->capture(); }
    // captureFrame written as a PNG file; false (logged) when it cannot be written.
    bool saveScreenshot(const std::string& path);

    // Forgets every device copy (after a lost graphics context): a new generation starts and
    // each texture gets a fresh copy when it is next drawn.
    void resetDeviceCopies() { target_->resetDeviceCopies(); }
    void prepareTexture(Texture& texture) override { target_->prepareTexture(texture); }
    [[nodiscard]] uint64_t generation() const { return target_->generation(); }
    [[nodiscard]] Size outputSize() const { return target_->outputSize(); }
    [[nodiscard]] unsigned long framesRendered() const { return frames_; }
    [[nodiscard]] RenderTarget& target() { return *target_; }

    // Canvas, in design points.
    void drawTexture(Texture& texture, const Rect& source, const Rect& dest, const AffineTransform& transform,
                     Color3B tint, uint8_t opacity, BlendMode blend) override;
    void fillRect(const Rect& dest, const AffineTransform& transform, Color4B color, uint8_t opacity) override;

private:
    std::unique_ptr<RenderTarget> target_;
    AffineTransform view_;  // design points -> target pixels
    unsigned long frames_ = 0;
};

}  // namespace engine

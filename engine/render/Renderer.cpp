/*
 * Draws a scene onto a target by composing each node transform with one view matrix. renderFrame
 * sets that matrix from the stage before it visits the scene, and the canvas calls made during the
 * visit read it. The matrix stays in force afterwards, so a draw made between frames uses the last
 * frame's mapping.
 */
#include "engine/render/Renderer.h"

#include "engine/base/Log.h"
#include "engine/core/Stage.h"
#include "engine/nodes/Scene.h"
#include "engine/render/SoftwareTarget.h"

namespace engine {

std::unique_ptr<Renderer> Renderer::createSoftware(int width, int height) {
    return std::make_unique<Renderer>(std::make_unique<SoftwareTarget>(width, height));
}

Renderer::Renderer(std::unique_ptr<RenderTarget> target) : target_(std::move(target)) {}

Renderer::~Renderer() {
    Stage& stage = Stage::instance();
    // Only the attached renderer detaches, so destroying an old one leaves its successor in place.
    if (stage.getRenderer() == this) stage.setRenderer(nullptr);
}

void Renderer::renderFrame(Scene& scene) {
    const Stage& stage = Stage::instance();
    const Size frame = stage.getFrameSize();
    const Size output = target_->outputSize();
    const float fx = frame.width > 0 ? output.width / frame.width : 1.f;
    const float fy = frame.height > 0 ? output.height / frame.height : 1.f;
    const Rect viewport = stage.getViewport();
    const Rect pixels{viewport.origin.x * fx, viewport.origin.y * fy, viewport.size.width * fx,
                      viewport.size.height * fy};
    const float scale = stage.getViewScale();
    // The negative d flips y, which grows upwards in the design and downwards in the target. With
    // window height 320, scale 2, fy 1 and pixels.origin.y 0, design y 0 lands on 640 and y 320 on
    // 0.
    view_ = AffineTransform{scale * fx, 0, 0, -scale * fy, pixels.origin.x,
                            pixels.origin.y + stage.getWinSize().height * scale * fy};
    target_->beginFrame(pixels);
    scene.visit(*this, AffineTransform::identity(), 255);
    target_->endFrame();
    ++frames_;
}

bool Renderer::saveScreenshot(const std::string& path) {
    const Image frame = captureFrame();
    if (frame.empty()) {
        logError("Renderer: no frame to save to %s", path.c_str());
        return false;
    }
    return frame.saveToPng(path);
}

void Renderer::drawTexture(Texture& texture, const Rect& source, const Rect& dest, const AffineTransform& transform,
                           Color3B tint, uint8_t opacity, BlendMode blend) {
    target_->drawTexture(texture, source, dest, view_.after(transform), tint, opacity, blend);
}

void Renderer::fillRect(const Rect& dest, const AffineTransform& transform, Color4B color, uint8_t opacity) {
    target_->fillRect(dest, view_.after(transform), color, opacity);
}

}  // namespace engine

#pragma once
// The window render target: an accelerated SDL renderer drawing into a window that the host
// owns (it must outlive this target). Each texture's SDL copy sits in its device-copy slot;
// the slot's release frees it, and does nothing once this target (and with it every SDL
// texture it made) is gone. Quads go through SDL_RenderGeometry, so any affine transform,
// tint, opacity and mirroring draw as on the software target.

#include <memory>

#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class WindowTarget : public RenderTarget {
public:
    // Null (logged) when no renderer can be made for the window.
    static std::unique_ptr<WindowTarget> create(SDL_Window* window);
    // A Renderer drawing into the window; null (logged) when SDL cannot draw into it.
    static std::unique_ptr<Renderer> createRenderer(SDL_Window* window);
    ~WindowTarget() override;
    WindowTarget(const WindowTarget&) = delete;
    WindowTarget& operator=(const WindowTarget&) = delete;

    [[nodiscard]] Size outputSize() const override;
    void beginFrame(const Rect& viewport) override;
    // Reads the frame back; valid between beginFrame and present.
    [[nodiscard]] Image capture() override;
    void present() override;
    void resetDeviceCopies() override { generation_ = nextRenderGeneration(); }
    void prepareTexture(Texture& texture) override { (void)deviceTexture(texture); }
    [[nodiscard]] uint64_t generation() const override { return generation_; }

    void drawTexture(Texture& texture, const Rect& source, const Rect& dest, const AffineTransform& transform,
                     Color3B tint, uint8_t opacity, BlendMode blend) override;
    void fillRect(const Rect& dest, const AffineTransform& transform, Color4B color, uint8_t opacity) override;

private:
    explicit WindowTarget(SDL_Renderer* renderer);
    SDL_Texture* deviceTexture(Texture& texture);

    SDL_Renderer* renderer_;
    std::shared_ptr<char> alive_;  // expires with the renderer; device copies check it
    uint64_t generation_;
};

}  // namespace engine

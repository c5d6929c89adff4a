#include "engine/render/WindowTarget.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/graphics/Texture.h"

namespace engine {
namespace {

constexpr int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

SDL_BlendMode sdlBlend(BlendMode blend) {
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Cuts the source rectangle to the picture and the dest rectangle with it, so nothing past
// the picture's edge is sampled. False when nothing of the source lies on the picture.
bool clipToPicture(Rect& source, Rect& dest, float width, float height) {
    const float x0 = std::max(source.getMinX(), 0.f), x1 = std::min(source.getMaxX(), width);
    const float y0 = std::max(source.getMinY(), 0.f), y1 = std::min(source.getMaxY(), height);
    if (x0 >= x1 || y0 >= y1) return false;
    const float kx = dest.size.width / source.size.width, ky = dest.size.height / source.size.height;
    const Rect clippedDest{dest.origin.x + (x0 - source.getMinX()) * kx, dest.getMaxY() - (y1 - source.getMinY()) * ky,
                           (x1 - x0) * kx, (y1 - y0) * ky};
    source = {x0, y0, x1 - x0, y1 - y0};
    dest = clippedDest;
    return true;
}

// Corners in the order: bottom-left, bottom-right, top-left, top-right (node space, y up).
void quadCorners(const Rect& r, const AffineTransform& t, SDL_Vertex* out) {
    const Vec2 points[4] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()},
                            {r.getMinX(), r.getMaxY()}, {r.getMaxX(), r.getMaxY()}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = t.apply(points[i]);
        out[i].position = {p.x, p.y};
    }
}

}  // namespace

std::unique_ptr<WindowTarget> WindowTarget::create(SDL_Window* window) {
    if (!window) {
        logError("WindowTarget: no window");
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        logWarning("WindowTarget: no accelerated renderer (%s); using SDL's software renderer", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        logError("WindowTarget: cannot create a renderer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) log("WindowTarget: drawing with SDL renderer \"%s\"", info.name);
    return std::unique_ptr<WindowTarget>(new WindowTarget(renderer));
}

std::unique_ptr<Renderer> WindowTarget::createRenderer(SDL_Window* window) {
    std::unique_ptr<WindowTarget> target = create(window);
    if (!target) return nullptr;
    return std::make_unique<Renderer>(std::move(target));
}

WindowTarget::WindowTarget(SDL_Renderer* renderer)
    : renderer_(renderer), alive_(std::make_shared<char>(0)), generation_(nextRenderGeneration()) {}

WindowTarget::~WindowTarget() {
    alive_.reset();
    SDL_DestroyRenderer(renderer_);  // frees every SDL texture made for it
}

Size WindowTarget::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

void WindowTarget::beginFrame(const Rect& viewport) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect clip{int(std::lround(viewport.getMinX())), int(std::lround(viewport.getMinY())),
                        int(std::lround(viewport.size.width)), int(std::lround(viewport.size.height))};
    SDL_RenderSetClipRect(renderer_, &clip);
}

Image WindowTarget::capture() {
    const Size size = outputSize();
    const int w = int(size.width), h = int(size.height);
    Image image;
    if (w <= 0 || h <= 0) return image;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        logError("WindowTarget: cannot read the frame back: %s", SDL_GetError());
        return image;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window itself is opaque
    image.initWithPixels(w, h, std::move(rgba));
    return image;
}

void WindowTarget::present() { SDL_RenderPresent(renderer_); }

SDL_Texture* WindowTarget::deviceTexture(Texture& texture) {
    Texture::DeviceCopy& slot = texture.deviceCopy();
    if (slot.handle && slot.generation == generation_ && slot.revision == texture.revision())
        return static_cast<SDL_Texture*>(slot.handle);
    texture.dropDeviceCopy();
    const Image& image = texture.image();
    if (image.empty()) return nullptr;
    SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          image.width(), image.height());
    if (!made) {
        logError("WindowTarget: cannot make a %dx%d texture for \"%s\": %s", image.width(), image.height(),
            texture.name().c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(made, nullptr, image.pixels().data(), image.width() * 4);
    slot.handle = made;
    slot.generation = generation_;
    slot.revision = texture.revision();
    slot.release = [alive = std::weak_ptr<char>(alive_)](void* handle) {
        if (!alive.expired()) SDL_DestroyTexture(static_cast<SDL_Texture*>(handle));
    };
    return made;
}

void WindowTarget::drawTexture(Texture& texture, const Rect& sourceRect, const Rect& destRect,
                               const AffineTransform& transform, Color3B tint, uint8_t opacity, BlendMode blend) {
    if (opacity == 0 || destRect.size.width == 0 || destRect.size.height == 0) return;
    if (sourceRect.size.width <= 0 || sourceRect.size.height <= 0) return;
    Rect source = sourceRect, dest = destRect;
    const float w = float(texture.getPixelsWide()), h = float(texture.getPixelsHigh());
    if (!clipToPicture(source, dest, w, h)) return;
    SDL_Texture* device = deviceTexture(texture);
    if (!device) return;
    SDL_Vertex vertices[4];
    quadCorners(dest, transform, vertices);
    const float u0 = source.getMinX() / w, u1 = source.getMaxX() / w;
    const float vTop = source.getMinY() / h, vBottom = source.getMaxY() / h;
    const SDL_FPoint texCoords[4] = {{u0, vBottom}, {u1, vBottom}, {u0, vTop}, {u1, vTop}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].color = {tint.r, tint.g, tint.b, opacity};
        vertices[i].tex_coord = texCoords[i];
    }
    SDL_SetTextureBlendMode(device, sdlBlend(blend));
    SDL_RenderGeometry(renderer_, device, vertices, 4, kQuadIndices, 6);
}

void WindowTarget::fillRect(const Rect& dest, const AffineTransform& transform, Color4B color, uint8_t opacity) {
    const uint8_t alpha = uint8_t(color.a * opacity / 255);
    if (alpha == 0) return;
    SDL_Vertex vertices[4];
    quadCorners(dest, transform, vertices);
    for (SDL_Vertex& v : vertices) {
        v.color = {color.r, color.g, color.b, alpha};
        v.tex_coord = {0, 0};
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices, 4, kQuadIndices, 6);
}

}  // namespace engine

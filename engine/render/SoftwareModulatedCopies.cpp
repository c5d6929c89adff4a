/*
 * Keeps copies of pictures with tint and opacity already multiplied in, keyed by source picture
 * and modulation. beginFrame has to run first with a rising frame number, because find measures an
 * entry's age against it. The first request only registers an entry, a request in the next frame
 * makes the copy, and later ones return it.
 */
#include "engine/render/SoftwareModulatedCopies.h"

#include <algorithm>

#include "engine/render/SoftwareTexture.h"

namespace engine {
namespace {

bool same(spans::Modulation a, spans::Modulation b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

size_t texelsOf(const SoftwareTexture& texture) { return texture.pixels.size(); }

std::shared_ptr<const SoftwareTexture> modulated(const SoftwareTexture& source, spans::Modulation m) {
    auto copy = std::make_shared<SoftwareTexture>();
    copy->width = source.width;
    copy->height = source.height;
    copy->pixels.resize(source.pixels.size());
    copy->opaque = true;
    copy->uniform = false;  // only pictures of more than one colour come here
    for (size_t i = 0; i < source.pixels.size(); ++i) {
        copy->pixels[i] = spans::modulate(source.pixels[i], m);
        copy->opaque = copy->opaque && (copy->pixels[i] >> 24) == 255;
    }
    return copy;
}

}  // namespace

void SoftwareModulatedCopies::beginFrame(uint64_t frame) {
    frame_ = frame;
    // An entry last used in frame 7 survives the start of frame 8 and goes at the start of frame
    // 9.
    const auto unused = [this](const Entry& e) { return e.lastFrame + 1 < frame_; };
    for (const Entry& e : entries_)
        if (unused(e) && e.copy) texels_ -= texelsOf(*e.copy);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), unused), entries_.end());
}

std::shared_ptr<const SoftwareTexture> SoftwareModulatedCopies::find(
    const std::shared_ptr<const SoftwareTexture>& source, spans::Modulation m) {
    const size_t texels = texelsOf(*source);
    if (texels < kFewestTexels || source->uniform) return nullptr;
    for (Entry& e : entries_) {
        if (e.source != source || !same(e.modulation, m)) continue;
        // A second request within the same frame makes no copy, since lastFrame then equals
        // frame_. When the texel budget is full the entry stays without a copy and tries again
        // next frame.
        if (!e.copy && e.lastFrame + 1 == frame_ && texels_ + texels <= kMostTexels) {
            e.copy = modulated(*source, m);
            texels_ += texels;
        }
        e.lastFrame = frame_;
        return e.copy;
    }
    if (entries_.size() < kMostEntries) entries_.push_back({source, m, nullptr, frame_});
    return nullptr;
}

}  // namespace engine

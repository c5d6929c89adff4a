#pragma once
// A picture held in memory for drawing: RGBA pixels plus the renderer's device copy.
// Content size in points equals the picture's size in pixels. A texture made from a file
// knows its size from the file's header at once but decodes its pixels only when they are
// first asked for (image(), decode()): pictures that are never drawn cost only their file's
// bytes. The renderer makes and refreshes its copy when `revision()` changes; textures live
// while something holds them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/graphics/Image.h"

namespace engine {

class Texture : public Ref {
public:
    // Reads the file and checks it as a picture (Image::readInfo) without decoding it. Null
    // (and a log line) when the picture is missing, too large or plainly damaged.
    static RefPtr<Texture> createWithFile(const std::string& path);
    static RefPtr<Texture> createWithImage(Image image, const std::string& name = {});
    ~Texture() override;

    [[nodiscard]] int getPixelsWide() const { return width_; }
    [[nodiscard]] int getPixelsHigh() const { return height_; }
    [[nodiscard]] Size getContentSize() const { return {float(width_), float(height_)}; }
    // The pixels, decoded now if they were not yet. A picture whose compressed data turns out
    // damaged logs once and stays empty (it draws nothing) at its header's size.
    [[nodiscard]] const Image& image() const;
    // Decodes the pixels now if they were not yet; false when they do not decode.
    bool decode() const;
    [[nodiscard]] bool isDecoded() const { return encoded_.empty(); }
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] uint64_t revision() const { return revision_; }

    // Replaces the pixels (rendered text) and bumps the revision.
    void setImage(Image image);
    // Re-reads the picture from its file (after a lost device); false keeps the old pixels.
    bool reload();

    // Slot for the renderer's device copy; `release` frees it when the texture dies or reloads.
    struct DeviceCopy {
        void* handle = nullptr;
        uint64_t revision = 0;
        uint64_t generation = 0;
        std::function<void(void*)> release;
    };
    DeviceCopy& deviceCopy() { return deviceCopy_; }
    void dropDeviceCopy();

private:
    Texture() = default;
    friend struct RefFactory;

    // Reads and checks `path` into the encoded bytes and the size; false with `error`.
    bool readFile(const std::string& path, std::string& error);

    // Decoded pixels and, until they are, the file's bytes: both filled on first use.
    mutable Image image_;
    mutable std::vector<uint8_t> encoded_;
    int width_ = 0;
    int height_ = 0;
    std::string name_;
    uint64_t revision_ = 1;
    DeviceCopy deviceCopy_;

protected:
    friend struct RefFactory;
};

}  // namespace engine

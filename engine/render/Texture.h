#pragma once
// A picture held in memory for drawing: RGBA pixels plus the renderer's device copy.
// Content size in points equals the picture's size in pixels. The renderer makes and
// refreshes its copy when `revision()` changes; textures live while something holds them.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"

namespace engine {

class Texture : public Ref {
public:
    // Null (and a log line) when the picture is missing or does not decode.
    static RefPtr<Texture> createWithFile(const std::string& path);
    static RefPtr<Texture> createWithImage(Image image, const std::string& name = {});
    ~Texture() override;

    [[nodiscard]] int getPixelsWide() const { return image_.width(); }
    [[nodiscard]] int getPixelsHigh() const { return image_.height(); }
    [[nodiscard]] Size getContentSize() const { return {float(image_.width()), float(image_.height())}; }
    [[nodiscard]] const Image& image() const { return image_; }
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

    Image image_;
    std::string name_;
    uint64_t revision_ = 1;
    DeviceCopy deviceCopy_;

protected:
    friend struct RefFactory;
};

}  // namespace engine

#include "engine/render/Texture.h"

#include "engine/base/Log.h"

namespace engine {

RefPtr<Texture> Texture::createWithFile(const std::string& path) {
    Image image;
    std::string error;
    if (!image.initWithFile(path, ImageFormat::Auto, &error)) {
        log("Texture: cannot load picture \"%s\": %s", path.c_str(), error.c_str());
        return nullptr;
    }
    return createWithImage(std::move(image), path);
}

RefPtr<Texture> Texture::createWithImage(Image image, const std::string& name) {
    RefPtr<Texture> texture = makeRef<Texture>();
    texture->image_ = std::move(image);
    texture->name_ = name;
    return texture;
}

Texture::~Texture() { dropDeviceCopy(); }

void Texture::setImage(Image image) {
    image_ = std::move(image);
    ++revision_;
}

bool Texture::reload() {
    dropDeviceCopy();
    if (name_.empty()) return true;  // made in memory: the pixels are already here
    Image image;
    std::string error;
    if (!image.initWithFile(name_, ImageFormat::Auto, &error)) {
        log("Texture: cannot reload \"%s\": %s", name_.c_str(), error.c_str());
        return false;
    }
    setImage(std::move(image));
    return true;
}

void Texture::dropDeviceCopy() {
    if (deviceCopy_.handle && deviceCopy_.release) deviceCopy_.release(deviceCopy_.handle);
    deviceCopy_ = DeviceCopy{};
}

}  // namespace engine

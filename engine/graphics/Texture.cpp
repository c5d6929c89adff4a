#include "engine/graphics/Texture.h"

#include "engine/base/Log.h"

namespace engine {

RefPtr<Texture> Texture::createWithFile(const std::string& path) {
    RefPtr<Texture> texture = makeRef<Texture>();
    std::string error;
    if (!texture->readFile(path, error)) {
        log("Texture: cannot load picture \"%s\": %s", path.c_str(), error.c_str());
        return nullptr;
    }
    texture->name_ = path;
    return texture;
}

RefPtr<Texture> Texture::createWithImage(Image image, const std::string& name) {
    RefPtr<Texture> texture = makeRef<Texture>();
    texture->width_ = image.width();
    texture->height_ = image.height();
    texture->image_ = std::move(image);
    texture->name_ = name;
    return texture;
}

Texture::~Texture() { dropDeviceCopy(); }

bool Texture::readFile(const std::string& path, std::string& error) {
    auto bytes = Image::readFile(path, &error);
    int width = 0, height = 0;
    if (!bytes || !Image::readInfo(bytes->data(), bytes->size(), width, height, &error)) return false;
    encoded_ = std::move(*bytes);
    image_ = Image();
    width_ = width;
    height_ = height;
    return true;
}

const Image& Texture::image() const {
    decode();
    return image_;
}

bool Texture::decode() const {
    if (encoded_.empty()) return !image_.empty();
    std::string error;
    if (!image_.initWithData(encoded_.data(), encoded_.size(), ImageFormat::Auto, &error))
        logError("Texture: picture \"%s\" does not decode, it draws nothing: %s", name_.c_str(), error.c_str());
    encoded_.clear();
    encoded_.shrink_to_fit();
    return !image_.empty();
}

void Texture::setImage(Image image) {
    width_ = image.width();
    height_ = image.height();
    image_ = std::move(image);
    encoded_.clear();
    ++revision_;
}

bool Texture::reload() {
    dropDeviceCopy();
    if (name_.empty()) return true;  // made in memory: the pixels are already here
    std::string error;
    if (!readFile(name_, error)) {
        log("Texture: cannot reload \"%s\": %s", name_.c_str(), error.c_str());
        return false;
    }
    ++revision_;
    return true;
}

void Texture::dropDeviceCopy() {
    if (deviceCopy_.handle && deviceCopy_.release) deviceCopy_.release(deviceCopy_.handle);
    deviceCopy_ = DeviceCopy{};
}

}  // namespace engine

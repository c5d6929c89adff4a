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
    int width = 0, height = 0;
    if (!readChecked(path, width, height, error)) return false;
    image_ = Image();
    unread_ = true;
    width_ = width;
    height_ = height;
    return true;
}

std::optional<std::vector<uint8_t>> Texture::readChecked(const std::string& path, int& width, int& height,
                                                         std::string& error) {
    auto bytes = Image::readFile(path, &error);
    if (!bytes || !Image::readInfo(bytes->data(), bytes->size(), width, height, &error)) return std::nullopt;
    return bytes;
}

const Image& Texture::image() const {
    decode();
    return image_;
}

bool Texture::decode() const {
    if (!unread_) return !image_.empty();
    unread_ = false;
    std::string error;
    int width = 0, height = 0;
    const auto bytes = readChecked(name_, width, height, error);
    if (bytes && (width != width_ || height != height_))
        error = "the file changed to a picture of " + std::to_string(width) + "x" + std::to_string(height);
    else if (bytes)
        image_.initWithData(bytes->data(), bytes->size(), ImageFormat::Auto, &error);
    if (image_.empty())
        logError("Texture: picture \"%s\" does not decode, it draws nothing: %s", name_.c_str(), error.c_str());
    return !image_.empty();
}

void Texture::setImage(Image image) {
    width_ = image.width();
    height_ = image.height();
    image_ = std::move(image);
    unread_ = false;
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

#include "ui/MyLazyImageView.h"

#include "ui/RoundAvatar.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/Settings.h"
#include "ui/RoundAvatar.h"

namespace {

constexpr const char* kCacheExtension = ".png";

// The path with the three characters after its last "." replaced by "jpg".
std::string jpegPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return path + ".jpg";
    return path.substr(0, dot + 1) + "jpg" + path.substr(std::min(path.size(), dot + 4));
}

}  // namespace

engine::RefPtr<MyLazyImageView> MyLazyImageView::create(const std::string& address) {
    engine::RefPtr<MyLazyImageView> view = engine::makeRef<MyLazyImageView>(address);
    return view->init() ? view : nullptr;
}

engine::RefPtr<MyLazyImageView> MyLazyImageView::create(const std::string& address, int index) {
    engine::RefPtr<MyLazyImageView> view = engine::makeRef<MyLazyImageView>(address, index);
    return view->init() ? view : nullptr;
}

MyLazyImageView::MyLazyImageView(const std::string& given) : head(MyHeadSprite::create(kPlaceholder)) {
    if (head && head->getContent()) placeholderSize = head->getContent()->getContentSize();
    fetchable = acceptsAddress(given);
    if (fetchable) std::memcpy(address, given.c_str(), given.size() + 1);
}

MyLazyImageView::MyLazyImageView(const std::string& given, int) : MyLazyImageView(given) {}

bool MyLazyImageView::acceptsAddress(const std::string& given) const {
    if (given.size() >= kAddressSize) {
        engine::log("MyLazyImageView: address of %zu bytes refused (at most %zu)", given.size(), kAddressSize - 1);
        return false;
    }
    if (engine::FileUtils::isSafeFileName(cacheKey(given))) return true;
    engine::log("MyLazyImageView: the address %s names no safe cache file", given.c_str());
    return false;
}

bool MyLazyImageView::init() {
    if (!Sprite::init() || !head) return false;
    head->setPosition(0, 0);
    addChild(head);
    if (fetchable) sendRequest();
    return true;
}

void MyLazyImageView::sendRequest() {
    engine::RefPtr<engine::HttpRequest> request = engine::makeRef<engine::HttpRequest>();
    request->setUrl(address);
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setTag(kRequestTag);
    request->setMaxAnswerBytes(kMaxPictureBytes);
    request->setResponseCallback(this, [this](engine::HttpClient* sender, engine::HttpResponse* response) {
        onHttpRequestCompleted(sender, response);
    });
    engine::HttpClient::instance().send(request);
}

std::string MyLazyImageView::cacheKey(const std::string& address) {
    const size_t equals = address.rfind('=');
    return equals == std::string::npos ? address : address.substr(equals + 1);
}

std::string MyLazyImageView::cachePath(const std::string& address) {
    return engine::Settings::instance().cacheDir() + kCacheFolder + cacheKey(address) + kCacheExtension;
}

void MyLazyImageView::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    engine::log("onHttpRequestCompleted");
    if (!response) return;
    const std::string& tag = response->getHttpRequest()->getTag();
    if (!tag.empty()) engine::log("%s completed", tag.c_str());
    engine::log("response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer().c_str());
        return;
    }
    const std::string path = cachePath(address);
    writeCacheFile(path, response->getResponseData());

    engine::log("before png %s", address);
    const bool png = show(path, true);
    engine::log("after png");
    if (png) return;

    const std::string renamed = jpegPath(path);
    if (std::rename(path.c_str(), renamed.c_str()) != 0)
        engine::log("MyLazyImageView: cannot rename %s to %s", path.c_str(), renamed.c_str());
    engine::log("before jpg %s", address);
    show(renamed, false);
    engine::log("after jpg");
}

void MyLazyImageView::writeCacheFile(const std::string& path, const std::vector<char>& body) const {
    const std::string folder = engine::Settings::instance().cacheDir() + kCacheFolder;
    if (!engine::FileUtils::instance().createDirectories(folder)) {
        engine::log("MyLazyImageView: cannot make the avatar folder %s", folder.c_str());
        return;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        engine::log("MyLazyImageView: cannot write %s", path.c_str());
        return;
    }
    const size_t written = body.empty() ? 0 : std::fwrite(body.data(), 1, body.size(), file);
    const bool closed = std::fclose(file) == 0;
    if (written != body.size() || !closed) engine::log("MyLazyImageView: %s written incompletely", path.c_str());
}

bool MyLazyImageView::show(const std::string& path, bool asPng) {
    engine::Image image;
    std::string error;
    if (!image.initWithFile(path, asPng ? engine::ImageFormat::Png : engine::ImageFormat::Jpeg, &error)) {
        engine::log("MyLazyImageView: %s is no %s picture: %s", path.c_str(), asPng ? "PNG" : "JPEG", error.c_str());
        return false;
    }
    // Cut round for the avatar's round frame, whatever the picture's shape.
    head->replaceContent(engine::Texture::createWithImage(roundAvatar(image), path));
    return true;
}

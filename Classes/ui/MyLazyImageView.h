#pragma once
// A remote avatar: shows the placeholder "head.png" at once, fetches the picture at its
// address (GET, tag "GET test3"), writes the body unchanged to the avatar cache file
// (resource cache + "head_imgs/" + key + ".png", key = the address after its last "="),
// decodes it as PNG or, renamed to ".jpg", as JPEG, and shows it, cut round for the round
// frames avatars stand in (roundAvatar), in the placeholder's place.
// Every failure keeps the placeholder: a failed transfer or an HTTP error status (nothing is
// written then), an address past 199 bytes or a key that is no safe file name (no request is
// sent), an answer over kMaxPictureBytes or past the HTTP deadline, a picture that does not
// decode or is too large. The request holds the view until
// its answer has been handled, so a view removed from the screen meanwhile lives until then.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"
#include "ui/MyHeadSprite.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

class MyLazyImageView : public engine::Sprite {
public:
    static constexpr const char* kPlaceholder = "head.png";
    static constexpr const char* kRequestTag = "GET test3";
    // The avatar folder inside the resource cache.
    static constexpr const char* kCacheFolder = "head_imgs/";
    // The address field: at most 199 bytes and the terminator.
    static constexpr std::size_t kAddressSize = 200;
    // Most bytes an avatar's answer may have, applied while it arrives: a 640 x 640 platform
    // picture is a few hundred KB; a longer answer fails and keeps the placeholder.
    static constexpr std::size_t kMaxPictureBytes = std::size_t{2} << 20;

    // The view of the picture at `address`; it starts fetching once built. The second form
    // is the list rows' (the index is not used by the view).
    static engine::RefPtr<MyLazyImageView> create(const std::string& address);
    static engine::RefPtr<MyLazyImageView> create(const std::string& address, int index);


    // Adds the head sprite at the origin and sends the request.
    bool init() override;
    // The HTTP client's answer to the view's request (render thread).
    void onHttpRequestCompleted(engine::HttpClient* sender, engine::HttpResponse* response);

    [[nodiscard]] MyHeadSprite* getHead() const { return head.get(); }
    [[nodiscard]] const engine::Size& getPlaceholderSize() const { return placeholderSize; }
    // The address, or empty when it was refused for its length.
    [[nodiscard]] const char* getAddress() const { return address; }
    // The part of `address` after its last "=", or the whole address without one.
    static std::string cacheKey(const std::string& address);
    // Where the picture of `address` is cached (".png"; ".jpg" after a failed PNG decode).
    static std::string cachePath(const std::string& address);

private:
    bool acceptsAddress(const std::string& given) const;
    void sendRequest();
    // Writes the body to the cache file; a file that cannot be written is logged and skipped.
    void writeCacheFile(const std::string& path, const std::vector<char>& body) const;
    // Decodes the file at `path` (as PNG, else as JPEG) and shows it; false when it does not decode.
    bool show(const std::string& path, bool asPng);

    engine::RefPtr<MyHeadSprite> head;
    engine::Size placeholderSize;
    char address[kAddressSize] = {};
    bool fetchable = false;

protected:
    friend struct engine::RefFactory;
    explicit MyLazyImageView(const std::string& address);
    MyLazyImageView(const std::string& address, int index);
};

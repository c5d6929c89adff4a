#pragma once
// Draws the avatar picture of a player: a face on a coloured ground, the colours taken from
// the player's id. Pictures differ by id in format and size, so that a client meets both
// PNG and JPEG and pictures of several shapes: see kFormats.

#include <cstdint>
#include <string>

namespace vonaro::server {

struct Picture {
    std::string bytes;      // the encoded file
    std::string mimeType;   // "image/png" or "image/jpeg"
    int width = 0;
    int height = 0;
};

class AvatarPainter {
public:
    // The picture of player `id` (id >= 1); the same id always gives the same picture.
    static Picture paint(int64_t id);
};

}  // namespace vonaro::server

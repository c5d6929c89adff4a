#pragma once
// Loading the game's pictures so that a missing one never breaks a screen: the sprite of a
// picture, or an empty placeholder sprite (no texture, size 0, logged by the engine) that
// callers can place, hide and scale like the real one.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

// The sprite of `picture`, or an empty placeholder when it is missing or does not decode.
engine::RefPtr<engine::Sprite> spriteOrPlaceholder(const std::string& picture);
// The sprite of the part `rect` (pixels, y down) of `picture`, or an empty placeholder.
engine::RefPtr<engine::Sprite> spriteOrPlaceholder(const std::string& picture, const engine::Rect& rect);
// The picture's size in pixels, or zero when it is missing.
engine::Size pictureSize(const std::string& picture);

#pragma once
// Avatars stand in round frames, and the pictures the host platform hands out are of any
// shape (a 4:3 photo, say). roundAvatar cuts a picture to the frame: the centred square of
// its shorter side, with every pixel outside the square's inscribed circle made transparent
// (the one-pixel rim blended by coverage), so that no corner shows outside the frame. Pure
// function of its input; any thread.

#include "engine/graphics/Image.h"

// The round cut of `picture` (RGBA pixels); an empty picture gives an empty one.
engine::Image roundAvatar(const engine::Image& picture);

#pragma once
// One glyph of a line of text where the layout puts it, in FreeType's 26.6 pixel units.

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine {

struct PlacedGlyph {
    FT_UInt glyph = 0;
    FT_Pos advance = 0;   // how far the pen moves after it
    FT_Pos offset = 0;    // drawn this far right of the pen
    bool hidden = false;  // a default-ignorable character: no advance, passed over by kerning
};

}  // namespace engine

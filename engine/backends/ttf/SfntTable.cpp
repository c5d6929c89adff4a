/*
 * Copies a font table into memory with two FreeType calls, one for its length and one for its
 * bytes.
 */
#include "engine/backends/ttf/SfntTable.h"

#include FT_TRUETYPE_TABLES_H

namespace engine {

SfntTable::SfntTable(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return;
    bytes_.resize(length);
    if (FT_Load_Sfnt_Table(face, tag, 0, bytes_.data(), &length) != 0) bytes_.clear();
}

}  // namespace engine

#pragma once
// One table of an OpenType font file, read whole through FreeType, with big-endian reads
// that stay inside it: a read past the end gives 0, so a damaged table reads as empty
// rather than out of bounds. Any thread; one table per owner.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class SfntTable {
public:
    // The table `tag` of `face`; empty when the font has none (or it does not read).
    SfntTable(FT_Face face, FT_ULong tag);

    [[nodiscard]] bool empty() const { return bytes_.empty(); }
    [[nodiscard]] size_t size() const { return bytes_.size(); }
    [[nodiscard]] uint16_t u16(size_t offset) const {
        if (offset + 2 > bytes_.size()) return 0;
        return static_cast<uint16_t>(bytes_[offset] << 8 | bytes_[offset + 1]);
    }
    [[nodiscard]] int16_t s16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
    [[nodiscard]] uint32_t u32(size_t offset) const {
        return static_cast<uint32_t>(u16(offset)) << 16 | u16(offset + 2);
    }
    // The object at `base` + the 16-bit offset stored at `at` (0 when that offset is 0).
    [[nodiscard]] size_t at16(size_t base, size_t at) const {
        const uint16_t offset = u16(at);
        return offset == 0 ? 0 : base + offset;
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace engine

#pragma once
// The pair kerning of one font, read once when it opens: the pair adjustments (GPOS lookup
// type 2, formats 1 and 2, also inside extension lookups) of the 'kern' and 'dist' features
// of its default script ("DFLT", else "dflt", else "latn") and default language; a font
// without them in its GPOS but with an old 'kern' table kerns by that table. Marks, bases and
// ligatures (GDEF glyph classes) are passed over as each lookup's flags ask. Adjustments are
// applied in lookup order, the first matching subtable of a lookup winning, and scaled from
// font units as a shaping engine over FreeType scales them, so a line kerns to the same
// 26.6 positions. Device tables, mark filtering sets and the other GPOS lookup types (marks,
// cursive attachment) are not read. Owned by one font face; its thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/backends/ttf/PlacedGlyph.h"
#include "engine/backends/ttf/SfntTable.h"

namespace engine {

class PairKerning {
public:
    // Reads the kerning of `face` at its current size (set the size first).
    explicit PairKerning(FT_Face face);

    // Adds the adjustments of every adjacent pair of `line` (hidden glyphs passed over).
    void apply(std::vector<PlacedGlyph>& line) const;

private:
    struct Lookup {
        uint16_t flags = 0;
        std::vector<size_t> subtables;  // PairPos subtables, as offsets into gpos_
    };
    // What a subtable does to one pair.
    struct PairValues {
        bool matched = false;
        size_t first = 0, second = 0;  // value records, as offsets into gpos_ (0: none)
        uint16_t firstFormat = 0, secondFormat = 0;
    };

    void readLookups();
    [[nodiscard]] size_t chooseScript(size_t scriptList) const;
    void addLookup(size_t lookup);
    [[nodiscard]] bool passedOver(const PlacedGlyph& glyph, uint16_t flags) const;
    [[nodiscard]] PairValues pairValues(size_t subtable, FT_UInt first, FT_UInt second) const;
    [[nodiscard]] int coverageIndex(size_t coverage, FT_UInt glyph) const;
    [[nodiscard]] uint16_t glyphClass(const SfntTable& table, size_t classDef, FT_UInt glyph) const;
    void applyValues(size_t record, uint16_t format, PlacedGlyph& glyph) const;
    void applyLookup(const Lookup& lookup, std::vector<PlacedGlyph>& line) const;
    void applyKernTable(std::vector<PlacedGlyph>& line) const;
    [[nodiscard]] FT_Pos scaled(int32_t fontUnits) const;

    FT_Face face_;
    SfntTable gpos_;
    SfntTable gdef_;
    size_t glyphClasses_ = 0;  // GDEF's glyph class definition, as an offset (0: none)
    std::vector<Lookup> lookups_;
    bool kernTable_ = false;
    int64_t unitsToPixels_ = 0;  // font units to 26.6 pixels, 16.16
};

}  // namespace engine

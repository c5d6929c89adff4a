/*
 * Finds a font's pair adjustments and adds them to a line's advances and offsets. The constructor
 * works out the scale, then walks GPOS from script to language system, features and lookups,
 * keeping subtable offsets and not parsed data; the old kerning table is chosen only if that walk
 * keeps no lookup. apply() later searches those subtables in place for neighbouring glyphs. Table
 * reads past the end give 0, so the code treats a 0 offset as "nothing there" throughout.
 */
#include "engine/backends/ttf/PairKerning.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace engine {
namespace {

// Packs four characters with the first in the highest byte, matching how u32 reads a stored tag:
// "GPOS" is 0x47504F53.
constexpr FT_ULong tag(const char (&name)[5]) {
    return FT_ULong(uint8_t(name[0])) << 24 | FT_ULong(uint8_t(name[1])) << 16 | FT_ULong(uint8_t(name[2])) << 8 |
           FT_ULong(uint8_t(name[3]));
}

// The order is the preference: chooseScript tries an earlier tag against the whole list before a
// later one.
constexpr std::array<FT_ULong, 3> kDefaultScripts{tag("DFLT"), tag("dflt"), tag("latn")};
constexpr std::array<FT_ULong, 2> kPairFeatures{tag("kern"), tag("dist")};
constexpr uint16_t kNoRequiredFeature = 0xFFFF;
constexpr uint16_t kPairLookup = 2;
constexpr uint16_t kExtensionLookup = 9;
// GDEF glyph classes and the lookup flags that pass over them.
constexpr uint16_t kBaseClass = 1, kLigatureClass = 2, kMarkClass = 3;
constexpr uint16_t kIgnoreBase = 0x2, kIgnoreLigatures = 0x4, kIgnoreMarks = 0x8;
// Value record fields, in the order they are stored.
constexpr uint16_t kXPlacement = 0x1, kYPlacement = 0x2, kXAdvance = 0x4;

// Bytes of a value record of `format`: two for each field it has.
size_t valueSize(uint16_t format) { return 2 * std::bitset<16>(format).count(); }

}  // namespace

PairKerning::PairKerning(FT_Face face) : face_(face), gpos_(face, tag("GPOS")), gdef_(face, tag("GDEF")) {
    // The scale a shaping engine over FreeType derives from the size: 26.6 pixels per em,
    // then a 16.16 multiplier from font units.
    const uint64_t upem = face->units_per_EM;
    // Leaves `lookups_` empty and `kernTable_` false, so apply() changes nothing; going on would
    // divide by zero.
    if (upem == 0) return;
    // At 12 pixels per em and 2048 units, x_scale is 24576: this gives 768 (12 * 64), and the
    // multiplier below is 24576 again. Going through the rounded em size can make the two differ
    // for other sizes.
    const auto pixelsPerEm = int64_t((uint64_t(face->size->metrics.x_scale) * upem + (1u << 15)) >> 16);
    unitsToPixels_ = (pixelsPerEm << 16) / int64_t(upem);
    if (!gdef_.empty()) glyphClasses_ = gdef_.at16(0, 4);
    readLookups();
    // Must follow readLookups(): a GPOS table that has no usable pair lookup still leaves the old
    // table in use.
    kernTable_ = lookups_.empty() && FT_HAS_KERNING(face);
}

size_t PairKerning::chooseScript(size_t scriptList) const {
    const uint16_t count = gpos_.u16(scriptList);
    for (FT_ULong wanted : kDefaultScripts) {
        for (uint16_t i = 0; i < count; ++i) {
            // A count, then six-byte records: a four-byte tag and an offset counted from the start
            // of the script list.
            const size_t record = scriptList + 2 + 6 * size_t(i);
            if (gpos_.u32(record) == wanted) return gpos_.at16(scriptList, record + 4);
        }
    }
    return 0;
}

void PairKerning::readLookups() {
    if (gpos_.empty()) return;
    const size_t scriptList = gpos_.at16(0, 4), featureList = gpos_.at16(0, 6), lookupList = gpos_.at16(0, 8);
    if (scriptList == 0 || featureList == 0 || lookupList == 0) return;
    const size_t script = chooseScript(scriptList);
    // The script's first field is the offset of its default language system, counted from the
    // script itself, hence `script` as both base and position.
    const size_t langSys = script == 0 ? 0 : gpos_.at16(script, script);
    if (langSys == 0) return;

    std::vector<uint16_t> features;
    // The required feature is stored apart from the list, but it still has to pass the tag test
    // below.
    if (gpos_.u16(langSys + 2) != kNoRequiredFeature) features.push_back(gpos_.u16(langSys + 2));
    for (uint16_t i = 0; i < gpos_.u16(langSys + 4); ++i) features.push_back(gpos_.u16(langSys + 6 + 2 * size_t(i)));

    std::vector<uint16_t> lookupIndices;
    const uint16_t featureCount = gpos_.u16(featureList);
    for (uint16_t index : features) {
        // The index comes from the font, so one beyond the feature list is skipped.
        if (index >= featureCount) continue;
        const size_t record = featureList + 2 + 6 * size_t(index);
        const bool wanted = std::find(kPairFeatures.begin(), kPairFeatures.end(), gpos_.u32(record)) != kPairFeatures.end();
        const size_t feature = gpos_.at16(featureList, record + 4);
        if (!wanted || feature == 0) continue;
        for (uint16_t i = 0; i < gpos_.u16(feature + 2); ++i) lookupIndices.push_back(gpos_.u16(feature + 4 + 2 * size_t(i)));
    }
    // Lookups run in the order of the lookup list, not of the features naming them. Removing
    // duplicates keeps a lookup shared by two features from kerning twice: 5, 2, 5 becomes 2, 5.
    std::sort(lookupIndices.begin(), lookupIndices.end());
    lookupIndices.erase(std::unique(lookupIndices.begin(), lookupIndices.end()), lookupIndices.end());
    for (uint16_t index : lookupIndices) {
        if (index < gpos_.u16(lookupList)) addLookup(gpos_.at16(lookupList, lookupList + 2 + 2 * size_t(index)));
    }
}

void PairKerning::addLookup(size_t lookup) {
    if (lookup == 0) return;
    const uint16_t type = gpos_.u16(lookup);
    if (type != kPairLookup && type != kExtensionLookup) return;
    Lookup pairs;
    pairs.flags = gpos_.u16(lookup + 2);
    for (uint16_t i = 0; i < gpos_.u16(lookup + 4); ++i) {
        size_t subtable = gpos_.at16(lookup, lookup + 6 + 2 * size_t(i));
        if (subtable != 0 && type == kExtensionLookup) {
            if (gpos_.u16(subtable + 2) != kPairLookup) continue;
            // This 32-bit offset counts from the extension subtable itself, not from the lookup,
            // so `subtable` is the base to add to.
            const uint32_t extension = gpos_.u32(subtable + 4);
            subtable = extension == 0 ? 0 : subtable + extension;
        }
        if (subtable != 0 && subtable < gpos_.size()) pairs.subtables.push_back(subtable);
    }
    // A lookup left without subtables is not kept, because a non-empty `lookups_` rules out the
    // old kerning table.
    if (!pairs.subtables.empty()) lookups_.push_back(std::move(pairs));
}

// Position of `glyph` in a coverage table, or -1 when it is not covered. Both formats are binary
// searched, so they rely on the font storing them sorted; a count of 0 skips the loop.
int PairKerning::coverageIndex(size_t coverage, FT_UInt glyph) const {
    const uint16_t format = gpos_.u16(coverage), count = gpos_.u16(coverage + 2);
    if (format == 1) {
        int low = 0, high = int(count) - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const uint16_t found = gpos_.u16(coverage + 4 + 2 * size_t(middle));
            if (found == glyph) return middle;
            if (found < glyph) low = middle + 1;
            else high = middle - 1;
        }
    } else if (format == 2) {
        int low = 0, high = int(count) - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const size_t range = coverage + 4 + 6 * size_t(middle);
            if (glyph < gpos_.u16(range)) high = middle - 1;
            else if (glyph > gpos_.u16(range + 2)) low = middle + 1;
            else return int(gpos_.u16(range + 4) + (glyph - gpos_.u16(range)));
        }
    }
    return -1;
}

// Serves both GDEF's classes and the class definitions inside GPOS, hence the `table` parameter. A
// glyph that is not listed has class 0.
uint16_t PairKerning::glyphClass(const SfntTable& table, size_t classDef, FT_UInt glyph) const {
    if (classDef == 0) return 0;
    const uint16_t format = table.u16(classDef);
    if (format == 1) {
        const uint16_t start = table.u16(classDef + 2), count = table.u16(classDef + 4);
        // Testing `glyph >= start` first keeps the unsigned subtraction from wrapping. With start
        // 100 and count 5, glyph 102 reads the third entry.
        return glyph >= start && glyph - start < count ? table.u16(classDef + 6 + 2 * size_t(glyph - start)) : 0;
    }
    if (format == 2) {
        int low = 0, high = int(table.u16(classDef + 2)) - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const size_t range = classDef + 4 + 6 * size_t(middle);
            if (glyph < table.u16(range)) high = middle - 1;
            else if (glyph > table.u16(range + 2)) low = middle + 1;
            else return table.u16(range + 4);
        }
    }
    return 0;
}

bool PairKerning::passedOver(const PlacedGlyph& glyph, uint16_t flags) const {
    if (glyph.hidden) return true;
    switch (glyphClass(gdef_, glyphClasses_, glyph.glyph)) {
        case kBaseClass: return (flags & kIgnoreBase) != 0;
        case kLigatureClass: return (flags & kIgnoreLigatures) != 0;
        case kMarkClass: return (flags & kIgnoreMarks) != 0;
        default: return false;
    }
}

// Looks one pair up in one subtable. The formats may be filled in even when nothing matched, so
// callers must test `matched` before using the rest.
PairKerning::PairValues PairKerning::pairValues(size_t subtable, FT_UInt first, FT_UInt second) const {
    PairValues values;
    const int covered = coverageIndex(gpos_.at16(subtable, subtable + 2), first);
    if (covered < 0) return values;
    values.firstFormat = gpos_.u16(subtable + 4);
    values.secondFormat = gpos_.u16(subtable + 6);
    const size_t firstSize = valueSize(values.firstFormat), recordSize = firstSize + valueSize(values.secondFormat);
    const uint16_t format = gpos_.u16(subtable);
    if (format == 1) {
        if (covered >= gpos_.u16(subtable + 8)) return values;
        const size_t pairSet = gpos_.at16(subtable, subtable + 10 + 2 * size_t(covered));
        if (pairSet == 0) return values;
        // A pair is the second glyph's index, then the two value records. With formats 0x4 and 0
        // that is 2 + 2 = 4 bytes; the search relies on pairs sorted by second glyph.
        const size_t pairSize = 2 + recordSize;
        int low = 0, high = int(gpos_.u16(pairSet)) - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const size_t pair = pairSet + 2 + pairSize * size_t(middle);
            const uint16_t found = gpos_.u16(pair);
            if (found < second) low = middle + 1;
            else if (found > second) high = middle - 1;
            else {
                values.matched = true;
                values.first = pair + 2;
                values.second = pair + 2 + firstSize;
                return values;
            }
        }
    } else if (format == 2) {
        const uint16_t class1 = glyphClass(gpos_, gpos_.at16(subtable, subtable + 8), first);
        const uint16_t class2 = glyphClass(gpos_, gpos_.at16(subtable, subtable + 10), second);
        const uint16_t class2Count = gpos_.u16(subtable + 14);
        if (class1 >= gpos_.u16(subtable + 12) || class2 >= class2Count) return values;
        // The records form a matrix with a row per first class. Classes 2 and 3 with 5 columns and
        // 2-byte records give entry 13, 26 bytes into the matrix.
        const size_t record = subtable + 16 + recordSize * (size_t(class1) * class2Count + class2);
        // A covered first glyph matches here even if its values are zero, which stops applyLookup
        // from trying later subtables.
        values.matched = true;
        values.first = record;
        values.second = record + firstSize;
    }
    return values;
}

// Adding half before the shift rounds to nearest, with ties going up: -100 units at 24576 are
// -37.5 and give -37.
FT_Pos PairKerning::scaled(int32_t fontUnits) const { return FT_Pos((fontUnits * unitsToPixels_ + 32768) >> 16); }

// A field is present only if its bit is set, so the position moves past those that are: format 0x5
// has its advance 2 bytes in, format 0x4 at the start. Format 0 changes nothing.
void PairKerning::applyValues(size_t record, uint16_t format, PlacedGlyph& glyph) const {
    size_t field = record;
    if (format & kXPlacement) {
        glyph.offset += scaled(gpos_.s16(field));
        field += 2;
    }
    if (format & kYPlacement) field += 2;  // lines run across: no vertical placement
    if (format & kXAdvance) glyph.advance += scaled(gpos_.s16(field));
}

void PairKerning::applyLookup(const Lookup& lookup, std::vector<PlacedGlyph>& line) const {
    size_t i = 0;
    while (i < line.size()) {
        if (passedOver(line[i], lookup.flags)) {
            ++i;
            continue;
        }
        // The partner is the next glyph that this lookup does not pass over, so a pair can span
        // hidden glyphs or marks.
        size_t j = i + 1;
        while (j < line.size() && passedOver(line[j], lookup.flags)) ++j;
        if (j == line.size()) break;
        bool applied = false;
        for (size_t subtable : lookup.subtables) {
            const PairValues values = pairValues(subtable, line[i].glyph, line[j].glyph);
            if (!values.matched) continue;
            // Values add to what earlier lookups left. When the second glyph has no record, it
            // becomes the first of the next pair, so in "AVA" both pairs can kern.
            applyValues(values.first, values.firstFormat, line[i]);
            applyValues(values.second, values.secondFormat, line[j]);
            // A pair that moves its second glyph too has used it up.
            i = values.secondFormat != 0 ? j + 1 : j;
            applied = true;
            break;
        }
        if (!applied) ++i;
    }
}

// The old 'kern' table: each adjacent pair (marks passed over) splits its kerning between
// the first glyph's advance and the second glyph, as the shaping engine does.
void PairKerning::applyKernTable(std::vector<PlacedGlyph>& line) const {
    size_t i = 0;
    while (i < line.size()) {
        size_t j = i + 1;
        while (j < line.size() && passedOver(line[j], kIgnoreMarks)) ++j;
        if (j == line.size()) break;
        FT_Vector delta{};
        if (!line[i].hidden && FT_Get_Kerning(face_, line[i].glyph, line[j].glyph, FT_KERNING_UNSCALED, &delta) == 0 &&
            delta.x != 0) {
            // Unscaled kerning is in font units, so it goes through the same scaling and rounding
            // as the GPOS values.
            const FT_Pos kern = scaled(int32_t(delta.x));
            // Subtracting keeps the sum exact for odd values: -37 splits into -19 and -18. The
            // second glyph is drawn 37 units closer, 19 through the pen and 18 through its offset,
            // and its advance carries the 18 on to the glyphs after it.
            const FT_Pos firstHalf = kern >> 1, secondHalf = kern - firstHalf;
            line[i].advance += firstHalf;
            line[j].advance += secondHalf;
            line[j].offset += secondHalf;
        }
        i = j;
    }
}

// At most one of the two steps has work, since `kernTable_` is set only when `lookups_` is empty.
void PairKerning::apply(std::vector<PlacedGlyph>& line) const {
    if (kernTable_) applyKernTable(line);
    for (const Lookup& lookup : lookups_) applyLookup(lookup, line);
}

}  // namespace engine

/*
 * Regroups bytes into six-bit letters and back. Both directions shift new bits in at the low end
 * of `bits` and take finished groups from above the `pending` bits still waiting.
 */
#include "replay/ReplayText.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int8_t kNotInAlphabet = -1;

std::array<int8_t, 256> decodingTable() {
    std::array<int8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (int8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
    return table;
}

}  // namespace

std::string ReplayText::encode(std::string_view bytes) {
    std::string text;
    // The length rounded up: 1 byte gives 2 letters, 2 give 3, 3 give 4.
    text.reserve((bytes.size() * 4 + 2) / 3);
    uint32_t bits = 0;
    int pending = 0;
    for (char c : bytes) {
        bits = bits << 8 | static_cast<uint8_t>(c);
        pending += 8;
        while (pending >= 6) {
            pending -= 6;
            text.push_back(kAlphabet[(bits >> pending) & 63]);
        }
    }
    // One or two last bytes leave 2 or 4 bits, filled up with zeros on the right. Byte 0xff gives
    // 63, "_", then 3 << 4 = 48, "w".
    if (pending > 0) text.push_back(kAlphabet[(bits << (6 - pending)) & 63]);
    return text;
}

std::optional<std::string> ReplayText::decode(std::string_view text) {
    static const std::array<int8_t, 256> kTable = decodingTable();
    // A lone last character would carry less than a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int pending = 0;
    for (char c : text) {
        const int8_t value = kTable[static_cast<uint8_t>(c)];
        if (value == kNotInAlphabet) return std::nullopt;
        bits = bits << 6 | static_cast<uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            bytes.push_back(static_cast<char>((bits >> pending) & 0xff));
        }
    }
    // The bits past the last byte must be zero, so that every byte string has one text.
    if ((bits & ((1u << pending) - 1)) != 0) return std::nullopt;
    return bytes;
}

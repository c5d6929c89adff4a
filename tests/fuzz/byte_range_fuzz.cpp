// The Range header of song downloads: the first two input bytes give the file's size, the
// rest is the header. Whatever it says, the answer is the whole file, a refusal (416), or one
// range inside the file; and a range the header states plainly is the one served.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ByteRange.h"

namespace {

// Digits, then "-", then digits, each at most 5 long (past any file of this target).
bool digitsAt(const std::string& text, size_t& at, size_t& value) {
    const size_t start = at;
    value = 0;
    while (at < text.size() && at - start < 5 && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
    return at > start;
}

bool plainRange(const std::string& header, size_t& first, size_t& last) {
    size_t at = 6;
    if (!digitsAt(header, at, first) || at >= header.size() || header[at++] != '-') return false;
    return digitsAt(header, at, last) && at == header.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t fileSize = static_cast<size_t>(data[0]) << 8 | data[1];
    const std::string header(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto range = vonaro::server::ByteRange::parse(header, fileSize);
    if (range.whole && range.unsatisfiable) std::abort();
    if (header.rfind("bytes=", 0) != 0 && !range.whole) std::abort();
    if (range.whole || range.unsatisfiable) return 0;
    if (range.first > range.last || range.last >= fileSize) std::abort();
    // "bytes=A-B" with plain digits: served from A, to B or the file's end.
    size_t first = 0, last = 0;
    if (plainRange(header, first, last) && (range.first != first || range.last != std::min(last, fileSize - 1)))
        std::abort();
    return 0;
}

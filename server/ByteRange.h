#pragma once
// The one byte range of a Range header ("bytes=A-B", "bytes=A-", "bytes=-N") over a file of
// `size` bytes. A header that is not a single byte range asks for the whole file.

#include <cstddef>
#include <string>

namespace vonaro::server {

struct ByteRange {
    bool whole = true;          // no usable range: the whole file (200)
    bool unsatisfiable = false; // a range past the end (416)
    size_t first = 0;           // inclusive bounds, when neither of the above
    size_t last = 0;

    static ByteRange parse(const std::string& header, size_t size);

private:
    ByteRange refused() {
        unsatisfiable = true;
        return *this;
    }
};

}  // namespace vonaro::server

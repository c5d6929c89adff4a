// The "#"/"|" splitter: for any separator (the first byte gives its length, 0 to 3) the
// fields joined again with the separator give back the text, and no field holds it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/MyHttpUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t length = std::min<size_t>(data[0] % 4, size - 1);
    const std::string separator(reinterpret_cast<const char*>(data) + 1, length);
    const std::string text(reinterpret_cast<const char*>(data) + 1 + length, size - 1 - length);
    const auto fields = MyHttpUtils::split(text, separator);
    if (fields.empty()) std::abort();
    if (separator.empty()) return fields.size() == 1 && fields[0] == text ? 0 : (std::abort(), 0);
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].find(separator) != std::string::npos) std::abort();
        joined += (i ? separator : "") + fields[i];
    }
    if (joined != text) std::abort();
    return 0;
}

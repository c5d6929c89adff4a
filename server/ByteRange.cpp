#include "ByteRange.h"

#include <algorithm>

namespace vonaro::server {

ByteRange ByteRange::parse(const std::string& header, size_t size) {
    ByteRange range;
    range.last = size == 0 ? 0 : size - 1;
    const std::string prefix = "bytes=";
    if (header.compare(0, prefix.size(), prefix) != 0 || header.find(',') != std::string::npos) return range;
    const std::string spec = header.substr(prefix.size());
    const size_t dash = spec.find('-');
    const std::string from = spec.substr(0, dash);
    const std::string to = dash == std::string::npos ? std::string() : spec.substr(dash + 1);
    const auto number = [](const std::string& text) -> long long {
        if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoll(text);
    };
    const long long first = number(from);
    const long long last = number(to);
    const auto total = static_cast<long long>(size);
    if (dash == std::string::npos || (first < 0 && last < 0) || (!from.empty() && first < 0) ||
        (!to.empty() && last < 0)) {
        return range;  // not a byte range: the whole file
    }
    range.whole = false;
    if (from.empty()) {  // the last N bytes
        if (last == 0 || total == 0) return range.refused();
        range.first = static_cast<size_t>(total - std::min(last, total));
        return range;
    }
    if (first >= total || (last >= 0 && last < first)) return range.refused();
    range.first = static_cast<size_t>(first);
    if (last >= 0 && last < total) range.last = static_cast<size_t>(last);
    return range;
}

}  // namespace vonaro::server

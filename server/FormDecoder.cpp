#include "FormDecoder.h"

namespace vonaro::server {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void FormFields::add(std::string name, std::string value) {
    pairs_.emplace_back(std::move(name), std::move(value));
}

std::optional<std::string_view> FormFields::find(std::string_view name) const {
    for (const auto& [key, value] : pairs_) {
        if (key == name) return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::string> FormDecoder::decodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c != '%') {
            out.push_back(c);
        } else {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
    }
    return out;
}

FormDecoder::Result FormDecoder::decode(std::string_view text) {
    FormFields fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            const std::string_view rawName = pair.substr(0, equals);
            const std::string_view rawValue =
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            auto name = decodeComponent(rawName);
            auto value = decodeComponent(rawValue);
            if (!name || !value) {
                return {std::nullopt, "malformed percent escape in pair " + std::to_string(fields.pairs().size() + 1)};
            }
            fields.add(std::move(*name), std::move(*value));
        }
        start = end + 1;
    }
    return {std::move(fields), {}};
}

}  // namespace vonaro::server

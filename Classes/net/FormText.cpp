#include "net/FormText.h"

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

}  // namespace

FormText::FormText(const std::string& call) : text_("api=" + call) {}

FormText& FormText::field(const std::string& name, const std::string& value) {
    text_ += '&';
    text_ += name;
    text_ += '=';
    text_ += encode(value);
    return *this;
}

FormText& FormText::field(const std::string& name, long long value) { return field(name, std::to_string(value)); }

std::string FormText::encode(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

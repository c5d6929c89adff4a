#include "engine/base/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/Utf8.h"

namespace engine {

namespace {

void appendEscaped(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    if (c < 0x20) {
        char code[8];
        std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
        out += code;
    } else {
        out += static_cast<char>(c);
    }
}

}  // namespace

std::string JsonWriter::quote(std::string_view text) {
    std::string out = "\"";
    for (char c : toValidUtf8(text)) appendEscaped(out, static_cast<unsigned char>(c));
    out += '"';
    return out;
}

void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasMember_.empty()) {
        if (hasMember_.back()) out_ += ',';
        hasMember_.back() = true;
    }
}

JsonWriter& JsonWriter::raw(std::string_view text) {
    separate();
    out_.append(text);
    return *this;
}

JsonWriter& JsonWriter::beginObject() {
    raw("{");
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    if (!hasMember_.empty()) hasMember_.pop_back();
    out_ += '}';
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    raw("[");
    hasMember_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    if (!hasMember_.empty()) hasMember_.pop_back();
    out_ += ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    raw(quote(name));
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) { return raw(quote(text)); }

JsonWriter& JsonWriter::value(bool flag) { return raw(flag ? "true" : "false"); }

JsonWriter& JsonWriter::value(int number) { return raw(std::to_string(number)); }

JsonWriter& JsonWriter::value(long long number) { return raw(std::to_string(number)); }

JsonWriter& JsonWriter::value(float number) {
    if (!std::isfinite(number)) return null();
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(number));
        if (std::strtof(text, nullptr) == number) break;
    }
    return raw(text);
}

JsonWriter& JsonWriter::null() { return raw("null"); }

JsonWriter& JsonWriter::value(const std::vector<std::string>& texts) {
    beginArray();
    for (const std::string& text : texts) value(text);
    return endArray();
}

}  // namespace engine

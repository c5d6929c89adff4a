#include "AnswerWriter.h"

namespace vonaro::server {

AnswerWriter::AnswerWriter() : body_(kPrefix) {}

AnswerWriter& AnswerWriter::record() {
    if (anyRecord_) body_.push_back('#');
    anyRecord_ = true;
    recordOpen_ = false;
    return *this;
}

AnswerWriter& AnswerWriter::field(std::string_view text) {
    if (!anyRecord_) record();
    if (recordOpen_) body_.push_back('|');
    recordOpen_ = true;
    appendClean(body_, text);
    return *this;
}

AnswerWriter& AnswerWriter::field(int64_t number) {
    return field(std::to_string(number));
}

std::string AnswerWriter::finish() && {
    body_ += kTail;
    return std::move(body_);
}

std::string AnswerWriter::probe() {
    std::string body(kPrefix);
    body += kProbeHeader;
    body += kTail;
    return body;
}

std::string AnswerWriter::cleanText(std::string_view text) {
    std::string out;
    appendClean(out, text);
    return out;
}

void AnswerWriter::appendClean(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '#') {
            out += "\xEF\xBC\x83";  // U+FF03 FULLWIDTH NUMBER SIGN
        } else if (c == '|') {
            out += "\xEF\xBD\x9C";  // U+FF5C FULLWIDTH VERTICAL LINE
        } else if (byte < 0x20 || byte == 0x7F) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
}

bool AnswerWriter::validUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace vonaro::server

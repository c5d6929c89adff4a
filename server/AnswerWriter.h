#pragma once
// Builds an answer body of the game's API: a three-byte prefix (a UTF-8 byte-order mark),
// records separated by "#", fields by "|", then the tail that the server appends to every
// answer. The tail is a line break: no field can hold one (see cleanText), so a client that
// learns the tail from the probe and cuts its first occurrence never cuts data.

#include <cstdint>
#include <string>
#include <string_view>

namespace vonaro::server {

class AnswerWriter {
public:
    static constexpr std::string_view kPrefix = "\xEF\xBB\xBF";
    static constexpr std::string_view kProbeHeader = "VONARO-API/1.0";  // exactly 14 bytes
    static constexpr std::string_view kTail = "\n";

    AnswerWriter();

    // Starts a new record (the first field needs none).
    AnswerWriter& record();
    // Appends one field to the current record; the text passes through cleanText.
    AnswerWriter& field(std::string_view text);
    AnswerWriter& field(int64_t number);
    // The whole body: prefix, records, tail.
    [[nodiscard]] std::string finish() &&;

    // The probe's answer: prefix, the 14-byte header, tail.
    static std::string probe();
    // Replaces what would break the grammar: "#" and "|" become their full-width forms
    // "＃" and "｜", control characters (line breaks included) become spaces.
    static std::string cleanText(std::string_view text);
    // The same, appended to `out`.
    static void appendClean(std::string& out, std::string_view text);
    // True when `text` is well-formed UTF-8 (each sequence a lead byte and its continuations).
    static bool validUtf8(std::string_view text);

private:
    std::string body_;
    bool recordOpen_ = false;   // a field was written to the current record
    bool anyRecord_ = false;    // record() was called at least once
};

}  // namespace vonaro::server

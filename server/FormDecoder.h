#pragma once
// Decodes application/x-www-form-urlencoded text (a POST body or a URL query) into its
// name/value pairs: pairs split at "&", name and value at the first "=", "+" read as a space
// and "%XY" as the byte 0xXY. A malformed escape refuses the whole text, so a value is never
// guessed at. Decoding is linear in the input and allocates only the decoded pairs.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vonaro::server {

class FormFields {
public:
    void add(std::string name, std::string value);
    // The value of the first pair named `name`, or nullopt.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view name) const;
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

class FormDecoder {
public:
    struct Result {
        std::optional<FormFields> fields;  // set when the text decoded
        std::string error;                 // one-line reason otherwise
    };

    // Decodes a whole form text; empty pairs ("a=1&&b=2") are skipped, a pair without "="
    // has an empty value.
    static Result decode(std::string_view text);
    // Percent-decodes one component ("+" is a space); nullopt on a malformed escape.
    static std::optional<std::string> decodeComponent(std::string_view text);
};

}  // namespace vonaro::server

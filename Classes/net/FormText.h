#pragma once
// Builds a form body "api=NAME&field=value&...": the fixed parts go as they are, every value
// is percent-encoded (each byte other than ASCII letters, digits and "-_.~" becomes "%XX"),
// so a value holding "&", "=", "+", "%", a space or any UTF-8 text arrives unchanged.

#include <string>

class FormText {
public:
    // Starts the text with "api=" + `call` (a fixed name, not encoded).
    explicit FormText(const std::string& call);

    // Appends "&name=" + the encoded value.
    FormText& field(const std::string& name, const std::string& value);
    FormText& field(const std::string& name, long long value);

    [[nodiscard]] const std::string& text() const { return text_; }

    // `value` percent-encoded for a form body.
    static std::string encode(const std::string& value);

private:
    std::string text_;
};

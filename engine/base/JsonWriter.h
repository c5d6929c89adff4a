#pragma once
// A small streaming JSON writer for state dumps: objects, arrays, strings, numbers, booleans
// and null, written compactly in the order given. Strings are escaped as JSON requires
// (quote, backslash and every control character); UTF-8 text passes through unchanged and a
// byte that is not part of valid UTF-8 becomes U+FFFD, so the output is always valid JSON in
// UTF-8. Non-finite numbers are written as null. The writer checks nothing about nesting:
// callers pair begin and end, and give a key before each member of an object.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the current object.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(int number);
    JsonWriter& value(long long number);
    // Written with the fewest digits that read back as the same float.
    JsonWriter& value(float number);
    JsonWriter& null();

    // A list of strings as an array.
    JsonWriter& value(const std::vector<std::string>& texts);

    [[nodiscard]] const std::string& str() const { return out_; }

    // `text` as a JSON string literal, quotes included.
    static std::string quote(std::string_view text);

private:
    void separate();
    JsonWriter& raw(std::string_view text);

    std::string out_;
    // One entry per open object or array: whether a member has been written yet.
    std::vector<bool> hasMember_;
    bool afterKey_ = false;
};

}  // namespace engine

// The JSON writer: escaping that any strict parser accepts, UTF-8 passed through, bad bytes
// replaced, members and elements separated, numbers that read back as written.

#include "engine/base/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

using engine::JsonWriter;

TEST(JsonWriter, EscapesQuotesBackslashesAndEveryControlCharacter) {
    struct Case {
        std::string text;
        std::string literal;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f\0x", 4), R"("\u0001\u001f\u0000x")"},
        {"\x7f/", "\"\x7f/\""},
        {"\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9 \xF0\x9F\x8E\xB5", "\"\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9 \xF0\x9F\x8E\xB5\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(JsonWriter::quote(c.text), c.literal);
        EXPECT_EQ(nlohmann::json::parse(c.literal).get<std::string>(), c.text);
    }
}

TEST(JsonWriter, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string read;
    };
    const Case cases[] = {
        {"a\xFF" "b", "a" + fffd + "b"},
        {"\xE4\xB8", fffd + fffd},                  // cut short
        {"\xC0\x80", fffd + fffd},                  // overlong NUL
        {"\xED\xA0\x80", fffd + fffd + fffd},      // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\x80\xE4\xB8\xAD", fffd + "\xE4\xB8\xAD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nlohmann::json::parse(JsonWriter::quote(c.text)).get<std::string>(), c.read);
    }
    // Every single byte gives text a strict parser accepts.
    for (int b = 0; b < 256; ++b) {
        const std::string text(1, static_cast<char>(b));
        EXPECT_NO_THROW(EXPECT_TRUE(nlohmann::json::parse(JsonWriter::quote(text)).is_string())) << "byte " << b;
    }
}

TEST(JsonWriter, NestsMembersAndElementsWithSeparators) {
    JsonWriter json;
    json.beginObject();
    json.key("name").value("x");
    json.key("list").beginArray().value(1).value(true).null().beginObject().endObject().beginArray().endArray();
    json.endArray();
    json.key("rows").beginArray().value(std::vector<std::string>{"a", ""}).value(std::vector<std::string>{}).endArray();
    json.key("n").value(static_cast<long long>(1) << 40);
    json.endObject();
    EXPECT_EQ(json.str(), R"({"name":"x","list":[1,true,null,{},[]],"rows":[["a",""],[]],"n":1099511627776})");
    EXPECT_NO_THROW(EXPECT_TRUE(nlohmann::json::parse(json.str()).is_object()));
}

TEST(JsonWriter, FloatsReadBackExactlyAndNonFiniteOnesAreNull) {
    for (float f : {0.f, 400.f, -12.5f, 0.1f, 1.f / 3, 123456.789f, 1e-20f, 3.4e38f}) {
        JsonWriter json;
        json.value(f);
        EXPECT_EQ(nlohmann::json::parse(json.str()).get<float>(), f) << json.str();
    }
    JsonWriter round;
    round.value(400.f);
    EXPECT_EQ(round.str(), "400");
    JsonWriter special;
    special.beginArray()
        .value(std::numeric_limits<float>::infinity())
        .value(std::nanf(""))
        .endArray();
    EXPECT_EQ(special.str(), "[null,null]");
}

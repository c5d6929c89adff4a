#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using engine::isValidUtf8;
using engine::utf16ToUtf8;
using engine::utf8ToUtf16;

TEST(Utf8Test, WellFormedTextRoundTripsThroughUtf16) {
    const std::string texts[] = {"", "plain", "Zo\u00eb", "\u5c0f\u660e", "\U0001F3B5 and \U0010FFFF",
                                 std::string("nul\0inside", 10)};
    for (const std::string& text : texts) {
        EXPECT_TRUE(isValidUtf8(text)) << text;
        EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text) << text;
    }
    EXPECT_EQ(utf8ToUtf16("\U0001F3B5"), std::u16string(u"\xD83C\xDFB5"));
}

TEST(Utf8Test, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string repaired;
    };
    const Case cases[] = {
        {"lone continuation", "a\x80z", "a\uFFFDz"},
        {"truncated sequence at the end", "a\xE5\xB0", "a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", "\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead byte", "\xFF", "\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(isValidUtf8(c.bytes)) << c.what;
        EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(c.bytes)), c.repaired) << c.what;
    }
}

TEST(Utf8Test, UnpairedSurrogatesOfUtf16BecomeReplacementCharacters) {
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"a\xD83C" u"b")), "a\uFFFDb");
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xDFB5")), "\uFFFD");
    EXPECT_EQ(utf16ToUtf8(std::u16string(u"\xD83C")), "\uFFFD");
}

// Decoding of form bodies and queries.

#include <gtest/gtest.h>

#include "FormDecoder.h"

namespace vonaro::server {
namespace {

TEST(FormDecoderTest, DecodesPairsEscapesAndPlus) {
    const auto result = FormDecoder::decode("api=HTTP_GET_UID&nickname=A%26B+%3D%2B%25%E4%B8%AD&empty=&bare&&x=1=2");
    ASSERT_TRUE(result.fields) << result.error;
    const FormFields& fields = *result.fields;
    EXPECT_EQ(fields.find("api"), "HTTP_GET_UID");
    EXPECT_EQ(fields.find("nickname"), "A&B =+%中");
    EXPECT_EQ(fields.find("empty"), "");
    EXPECT_EQ(fields.find("bare"), "");
    EXPECT_EQ(fields.find("x"), "1=2") << "only the first = divides name and value";
    EXPECT_FALSE(fields.find("missing"));
    EXPECT_EQ(fields.pairs().size(), 5u) << "the empty pair between && is skipped";
}

TEST(FormDecoderTest, KeepsNulAndEveryByteItIsGiven) {
    const auto result = FormDecoder::decode("a=%00%ff%7C%23");
    ASSERT_TRUE(result.fields);
    EXPECT_EQ(result.fields->find("a"), std::string("\0\xff|#", 4));
}

TEST(FormDecoderTest, RefusesMalformedEscapes) {
    for (const char* text : {"a=%", "a=%4", "a=%G0", "a=%0G", "%zz=1", "a=1&b=%"}) {
        const auto result = FormDecoder::decode(text);
        EXPECT_FALSE(result.fields) << text;
        EXPECT_FALSE(result.error.empty()) << text;
    }
}

TEST(FormDecoderTest, EmptyTextHasNoPairs) {
    const auto result = FormDecoder::decode("");
    ASSERT_TRUE(result.fields);
    EXPECT_TRUE(result.fields->pairs().empty());
}

TEST(FormDecoderTest, KeepsRepeatedNamesInOrder) {
    const auto result = FormDecoder::decode("a=1&b=2&a=3");
    ASSERT_TRUE(result.fields);
    EXPECT_EQ(result.fields->pairs().size(), 3u);
    EXPECT_EQ(result.fields->find("a"), "1");
    EXPECT_EQ(result.fields->pairs()[2].second, "3");
}

}  // namespace
}  // namespace vonaro::server

// The one check that every outside file name passes before it names a file.

#include <gtest/gtest.h>

#include "ResourceHandler.h"

namespace vonaro::server {
namespace {

TEST(ResourceNameTest, RefusesSeparatorsNulAndDotNames) {
    for (const std::string& name : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("/etc"), std::string("..\\x"), std::string("a\0b", 3)}) {
        EXPECT_FALSE(ResourceHandler::isSafeName(name)) << name;
    }
    for (const char* name : {"night_train.mp3", "a..b", ".hidden", "歌.dat"}) {
        EXPECT_TRUE(ResourceHandler::isSafeName(name)) << name;
    }
}

}  // namespace
}  // namespace vonaro::server

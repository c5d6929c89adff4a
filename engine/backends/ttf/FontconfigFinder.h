#pragma once
// Asks fontconfig which font file the system draws a pattern with. libfontconfig is loaded
// at run time, on the first question, so a program that is given its font files never loads
// it (nor its XML parser). Any thread; the library stays loaded once it is.

#include <string>

namespace engine {

// The file fontconfig matches `pattern` to (e.g. "sans-serif:lang=zh-cn"); empty, logged,
// when fontconfig is missing or matches nothing.
std::string findFontFile(const char* pattern);

}  // namespace engine

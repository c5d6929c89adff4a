#pragma once
// Helpers for the "#"/"|" answer grammar shared by server answers, game data files and the
// host's friend text. Stateless.

#include <string>
#include <vector>

class MyHttpUtils {
public:
    // The fields of `text` cut at every occurrence of `separator`. Empty fields stay, a text
    // without separator is one field, an empty text gives one empty field, and a trailing
    // separator gives a last empty field ("a#" -> "a", "").
    static std::vector<std::string> split(const std::string& text, const std::string& separator);
};

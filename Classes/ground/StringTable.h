#pragma once
// The rows handed from screen to screen and the form of every parsed server answer: a list
// of rows, each a list of text fields.

#include <string>
#include <vector>

using StringTable = std::vector<std::vector<std::string>>;

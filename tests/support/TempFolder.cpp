/*
 * Has mkdtemp fill in a unique name in place, and removes the folder without throwing if the
 * removal fails.
 */
#include "support/TempFolder.h"

#include <stdlib.h>

#include <filesystem>

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vonaro-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern + "/";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

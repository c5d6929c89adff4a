#include "TempFolder.h"

#include <cstdlib>
#include <vector>

namespace e2e {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vonaro-e2e-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data())) path_ = name.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace e2e

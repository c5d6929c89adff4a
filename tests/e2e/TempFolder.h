#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it when
// the object goes. The host's cache and data folders of every run live in one.

#include <filesystem>
#include <string>

namespace e2e {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // `name` inside the folder, as a string.
    [[nodiscard]] std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace e2e

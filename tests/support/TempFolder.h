#pragma once
// A fresh, empty folder under the system's temporary directory, removed with everything in
// it when the object goes. Tests point the cache, data and resource folders into one.

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Ends with "/"; empty only if the folder could not be made.
    [[nodiscard]] const std::string& path() const { return path_; }
    // `name` inside the folder.
    [[nodiscard]] std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

#pragma once
// Resolves resource names through search paths and reads, writes and checks files.
// The first search path is always Settings' resources folder (read at each call, so a
// changed setting takes effect at once); added paths follow in the order they were added.
// Render thread for the search paths; the file operations themselves keep no state.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    // The resources folder, then the added paths; every entry ends with "/".
    [[nodiscard]] std::vector<std::string> searchPaths() const;
    // Appends a folder; a relative one is taken inside the resources folder.
    void addSearchPath(const std::string& dir);
    // Forgets every added path (the resources folder stays first).
    void clearSearchPaths();

    // An absolute name passes through; otherwise the first search path holding the file wins.
    // A name found nowhere (or empty) comes back unchanged, so it fails later like a missing file.
    [[nodiscard]] std::string fullPathForFilename(const std::string& name) const;
    // True when the path (resolved like fullPathForFilename) is a regular file. Never logs.
    [[nodiscard]] bool isFileExist(const std::string& path) const;
    [[nodiscard]] bool isDirectoryExist(const std::string& path) const;
    // Size in bytes of the file, or -1 when it is missing. Never logs.
    [[nodiscard]] long long getFileSize(const std::string& path) const;

    // The whole file; logs and returns nullopt when it cannot be read.
    [[nodiscard]] std::optional<std::vector<uint8_t>> getFileData(const std::string& path) const;
    // The whole file as text; empty when it cannot be read (logged by getFileData).
    [[nodiscard]] std::string getStringFromFile(const std::string& path) const;
    // Replaces the file with `bytes` atomically: a temporary file beside it is written,
    // synced and renamed over it, so readers see the old or the new content, never a part.
    bool writeFileAtomically(const std::string& path, const void* bytes, size_t size) const;
    bool removeFile(const std::string& path) const;

    // Settings' data folder (ends with "/").
    [[nodiscard]] std::string getWritablePath() const;
    // Creates the folder and its missing parents; true when it exists afterwards.
    bool createDirectories(const std::string& path) const;

    // The check every outside file name passes before it touches the file system:
    // not empty, no "/", "\\" or NUL, not "." or "..". Logs a refused name.
    static bool isSafeFileName(const std::string& name);

private:
    FileUtils() = default;
    std::vector<std::string> addedPaths_;
};

}  // namespace engine

#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

bool isAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// The name with control bytes and bytes above 0x7e shown as \xNN, for log lines.
std::string printable(const std::string& text) {
    std::string out;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

std::optional<struct stat> statOf(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

void syncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils fileUtils;
    return fileUtils;
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::vector<std::string> paths{Settings::instance().resourcesDir()};
    for (const std::string& added : addedPaths_) {
        paths.push_back(isAbsolute(added) ? added : paths.front() + added);
    }
    return paths;
}

void FileUtils::addSearchPath(const std::string& dir) {
    if (dir.empty()) return;
    addedPaths_.push_back(withSlash(dir));
}

void FileUtils::clearSearchPaths() { addedPaths_.clear(); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || isAbsolute(name)) return name;
    for (const std::string& dir : searchPaths()) {
        const std::string candidate = dir + name;
        if (const auto info = statOf(candidate); info && S_ISREG(info->st_mode)) return candidate;
    }
    return name;
}

bool FileUtils::isFileExist(const std::string& path) const {
    const auto info = statOf(fullPathForFilename(path));
    return info && S_ISREG(info->st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    const auto info = statOf(path);
    return info && S_ISDIR(info->st_mode);
}

long long FileUtils::getFileSize(const std::string& path) const {
    const auto info = statOf(fullPathForFilename(path));
    if (!info || !S_ISREG(info->st_mode)) return -1;
    return static_cast<long long>(info->st_size);
}

std::optional<std::vector<uint8_t>> FileUtils::getFileData(const std::string& path) const {
    const std::string full = fullPathForFilename(path);
    const auto info = statOf(full);
    if (!info || !S_ISREG(info->st_mode)) {
        logWarning("FileUtils: cannot read '%s': not a file", printable(path).c_str());
        return std::nullopt;
    }
    std::FILE* file = std::fopen(full.c_str(), "rb");
    if (file == nullptr) {
        logError("FileUtils: cannot open '%s': %s", printable(full).c_str(), std::strerror(errno));
        return std::nullopt;
    }
    // One buffer of the size the file had when looked at, filled in place: a large picture is
    // copied once and its pages are touched once. A file that grew since is read to its end.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::vector<uint8_t> data(static_cast<size_t>(info->st_size));
    size_t filled = std::fread(data.data(), 1, data.size(), file);
    uint8_t chunk[64 * 1024];
    size_t got = 0;
    while (filled == data.size() && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
        filled = data.size();
    }
    data.resize(filled);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        logError("FileUtils: read error in '%s'", printable(full).c_str());
        return std::nullopt;
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    const auto data = getFileData(path);
    if (!data) return {};
    return std::string(data->begin(), data->end());
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* bytes,
                                    size_t size) const {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        logError("FileUtils: cannot create a temporary file for '%s': %s", printable(path).c_str(),
            std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, static_cast<const uint8_t*>(bytes), size) &&
                         ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        logError("FileUtils: cannot write '%s': %s", printable(path).c_str(),
            std::strerror(written ? errno : savedErrno));
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectoryOf(path);
    return true;
}

bool FileUtils::removeFile(const std::string& path) const {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

std::string FileUtils::getWritablePath() const { return Settings::instance().dataDir(); }

bool FileUtils::createDirectories(const std::string& path) const {
    if (path.empty()) return false;
    size_t start = 0;
    while (start < path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string partial = path.substr(0, slash);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            logError("FileUtils: cannot create folder '%s': %s", printable(partial).c_str(),
                std::strerror(errno));
            return false;
        }
        start = slash + 1;
    }
    if (!isDirectoryExist(path)) {
        logError("FileUtils: '%s' exists and is not a folder", printable(path).c_str());
        return false;
    }
    return true;
}

bool FileUtils::isSafeFileName(const std::string& name) {
    const bool safe = !name.empty() && name != "." && name != ".." &&
                      name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
    if (!safe) logWarning("FileUtils: unsafe file name '%s' refused", printable(name).c_str());
    return safe;
}

}  // namespace engine

/*
 * Opens regular files for reading and captures an identity by which a later look at the same path
 * can tell whether the content changed. Both ways of obtaining an identity go through one helper,
 * so their results compare field by field.
 */
#include "OpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vonaro::server {
namespace {

bool identityOf(const struct stat& status, const std::string& path, OpenFile::Identity& identity,
                std::string& error) {
    if (!S_ISREG(status.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    // Seconds and nanoseconds join in one number, so 5 s and 7 ns give 5000000007.
    identity.changedNanos = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec;
    return true;
}

}  // namespace

std::shared_ptr<const OpenFile> OpenFile::open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    Identity identity;
    // Asks the descriptor, not the path, so the identity belongs to the file opened even if the
    // path is renamed meanwhile.
    if (::fstat(fd, &status) != 0 || !identityOf(status, path, identity, error)) {
        // Runs before the close, which could overwrite errno.
        if (error.empty()) error = "cannot read " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const OpenFile>(new OpenFile(fd, identity));
}

bool OpenFile::identify(const std::string& path, Identity& identity, std::string& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    return identityOf(status, path, identity, error);
}

OpenFile::~OpenFile() { ::close(fd_); }

}  // namespace vonaro::server

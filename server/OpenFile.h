#pragma once
// A file opened for reading, which answers send from with sendfile: the descriptor stays open
// while any answer still holds it, so a file renamed over or removed on disk meanwhile is
// still sent whole as it was when opened. Immutable once opened; any thread.

#include <sys/types.h>

#include <memory>
#include <string>

namespace vonaro::server {

class OpenFile {
public:
    // What identifies a file's content on disk: a file rewritten in place or renamed over
    // gets another time of change or another inode.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long changedNanos = 0;

        bool operator==(const Identity& other) const {
            return device == other.device && inode == other.inode && size == other.size &&
                   changedNanos == other.changedNanos;
        }
        bool operator!=(const Identity& other) const { return !(*this == other); }
    };

    // Opens `path` (a regular file, or a link to one: an operator may link songs into place);
    // null with `error` set when that fails.
    static std::shared_ptr<const OpenFile> open(const std::string& path, std::string& error);
    // The identity of the file at `path` now, without opening it; false with `error` set
    // when it cannot be read or is no regular file.
    static bool identify(const std::string& path, Identity& identity, std::string& error);

    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] const Identity& identity() const { return identity_; }
    [[nodiscard]] size_t size() const { return static_cast<size_t>(identity_.size); }

private:
    OpenFile(int fd, const Identity& identity) : fd_(fd), identity_(identity) {}

    int fd_;
    Identity identity_;
};

}  // namespace vonaro::server

#include "DatabaseLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vonaro::server {
namespace {

constexpr size_t kHolderBytes = 200;  // of the lock file read for the refusal

std::string holderOf(int fd) {
    char text[kHolderBytes];
    const ssize_t got = ::pread(fd, text, sizeof text, 0);
    std::string holder(text, got > 0 ? static_cast<size_t>(got) : 0);
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\0')) holder.pop_back();
    return holder.empty() ? "a process starting up" : holder;
}

}  // namespace

std::optional<DatabaseLock> DatabaseLock::acquire(const std::string& databasePath, std::string& error) {
    const std::string path = databasePath + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        error = reason == EWOULDBLOCK
                    ? "the database " + databasePath + " is in use by another vonaro-server (" + holderOf(fd) +
                          "); a SQLite database serves one server at a time: stop that one, or let several "
                          "servers share a PostgreSQL database (--db postgresql://...)"
                    : "cannot lock " + path + ": " + std::strerror(reason);
        ::close(fd);
        return std::nullopt;
    }
    DatabaseLock lock(fd, path);
    lock.describe("");
    return lock;
}

DatabaseLock::DatabaseLock(DatabaseLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

DatabaseLock& DatabaseLock::operator=(DatabaseLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

DatabaseLock::~DatabaseLock() {
    if (fd_ >= 0) ::close(fd_);
}

void DatabaseLock::describe(const std::string& holder) {
    std::string text = "pid " + std::to_string(::getpid());
    if (!holder.empty()) text += ", " + holder;
    text += "\n";
    if (::ftruncate(fd_, 0) != 0) return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, text.data(), text.size(), 0);
}

}  // namespace vonaro::server

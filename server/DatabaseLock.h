#pragma once
// The one-writer rule of a SQLite database: a server (or a restore) holds an exclusive lock
// on the file PATH.lock beside the database PATH for as long as it uses it, so a second
// server on the same database refuses to start instead of writing beside the first. The
// lock file names its holder (process id, then the address it listens on), which the
// refusal quotes. The lock is the kernel's (flock): it ends with the holder's process,
// however that ends, and a stale file from a killed server is taken over at once.
// PostgreSQL databases take no such lock: any number of servers share one.

#include <optional>
#include <string>

namespace vonaro::server {

class DatabaseLock {
public:
    // Takes the lock of the database at `databasePath`; nullopt with `error` set (naming the
    // holder when there is one) when it is held or cannot be made.
    static std::optional<DatabaseLock> acquire(const std::string& databasePath, std::string& error);

    DatabaseLock(DatabaseLock&& other) noexcept;
    DatabaseLock& operator=(DatabaseLock&& other) noexcept;
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;
    ~DatabaseLock();  // releases the lock; the file stays

    // Records who holds the lock (after "pid N", e.g. "listening on HOST:PORT").
    void describe(const std::string& holder);

private:
    DatabaseLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_;
    std::string path_;
};

}  // namespace vonaro::server

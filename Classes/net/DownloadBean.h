#pragma once
// The shared download record: the file being (or last) downloaded, its progress and the stop
// request. One instance for the process, created zero-filled by shareBean() on first use and
// never freed. The song chooser writes the name before it starts the download thread; percent
// and cancel cross threads and are atomic.

#include <atomic>
#include <cstddef>
#include <string>

class DownloadBean {
public:
    static constexpr std::size_t kNameSize = 1024;
    // percent when the remote size cannot be had.
    static constexpr int kUnknownPercent = -1;

    static DownloadBean* shareBean();

    // Copies `fileName` into name. A name that does not fit (with its NUL) is refused with a
    // log line and leaves name empty, so it fails like a missing file.
    bool setName(const std::string& fileName);
    [[nodiscard]] const char* getName() const { return name; }

    char name[kNameSize] = {};
    std::atomic<int> percent{0};
    std::atomic<bool> cancel{false};

private:
    DownloadBean() = default;
};

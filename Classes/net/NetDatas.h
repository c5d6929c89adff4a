#pragma once
// The transfer state shared between the render thread and the download thread. Atomic,
// because the download thread writes what the loading indicator and the song chooser poll.

#include <atomic>

class NetDatas {
public:
    NetDatas() = delete;

    // Marks a download in flight (currState) and a stop-and-restart in progress (cancleFlag).
    static constexpr int kDownloadRunning = -1;
    static constexpr int kDownloadEnded = 0;
    static constexpr int kRestarting = 100;
    // The request client's retValue for a failed server request.
    static constexpr int kRequestFailed = -1;

    // Outcome of the last finished transfer: 0 success, -1 failed request, otherwise the
    // transfer library's result code of the last download.
    static std::atomic<int> retValue;
    // -1 while a download runs, 0 once the download thread has ended its transfer.
    static std::atomic<int> currState;
    // 100 while a stopped download is being restarted before its thread reported the end.
    static std::atomic<int> cancleFlag;
};

#pragma once
// File transfers on libcurl for code that must not include it: a resumable GET whose bytes go
// to a caller's write function and whose progress goes to a caller's progress function, and a
// header-only size query. Both run synchronously on the calling thread (a download thread,
// or the render thread for the size query) and clean up their own handle.
//
// An HTTP error status (400 and above) is a failed transfer whose body never reaches the
// write function; a resumed request answered with the whole file (status 200 instead of 206)
// fails the same way, so a resumed file is never appended a second copy of its start.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

class CurlDownload {
public:
    // libcurl's result codes the callers act on.
    static constexpr int kOk = 0;
    static constexpr int kRangeError = 33;
    static constexpr int kHttpError = 22;
    static constexpr int kWriteError = 23;
    static constexpr int kReadTimeout = 28;
    static constexpr int kNoHandle = 2;
    static constexpr int kBadAddress = 3;
    static constexpr int kTooLarge = 63;  // the body passed Options::maxBytes

    // libcurl's write function form: takes size * count bytes, returns the bytes taken
    // (anything else aborts the transfer with kWriteError).
    using WriteFunction = std::size_t (*)(void* data, std::size_t size, std::size_t count, void* userData);
    // Progress: total to download, downloaded now, total to upload, uploaded now; nonzero
    // aborts the transfer.
    using ProgressFunction = int (*)(void* userData, double downloadTotal, double downloadNow, double uploadTotal,
                                     double uploadNow);
    // Called with the transfer (CURL*) once its own options are set, before it starts.
    using PrepareFunction = void (*)(void* transfer);

    struct Options {
        std::string url;
        // Bytes already on disk: only the rest is asked for (0: the whole file).
        std::int64_t resumeFrom = 0;
        double connectTimeoutSeconds = 10.0;
        // The transfer fails (kReadTimeout) after this long without a received byte; once
        // bytes have come, this long after the last one.
        double readTimeoutSeconds = 30.0;
        // Most body bytes the transfer may bring (behind resumeFrom); the byte past it ends the
        // transfer with kTooLarge before it reaches the write function. Negative: no bound.
        std::int64_t maxBytes = -1;
        WriteFunction write = nullptr;
        void* writeData = nullptr;
        ProgressFunction progress = nullptr;
        void* progressData = nullptr;
        PrepareFunction prepare = nullptr;
    };

    struct Result {
        int code = kNoHandle;
        long httpStatus = 0;
        std::string error;
    };

    // Performs the transfer; the result code is libcurl's (kOk on success).
    static Result perform(const Options& options);

    // The length a header-only request for `url` reports: -1 when the server gives none or the
    // request fails (an error status included, or no answer within `deadlineSeconds`). A fresh
    // handle of its own, no shared cache.
    static double contentLength(const std::string& url, double connectTimeoutSeconds, double readTimeoutSeconds,
                                double deadlineSeconds);

    // `text` with every byte outside the URL's unreserved set percent-encoded, for one segment
    // of a path.
    static std::string escapeSegment(const std::string& text);
};

}  // namespace engine

#include "engine/platform/CurlDownload.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/CurlFunctions.h"
#include "engine/platform/Settings.h"
#include "engine/platform/StallWatch.h"

namespace engine {
namespace {

constexpr long kMaxRedirects = 5;
constexpr long kErrorStatus = 400;
constexpr long kWholeFileStatus = 200;
constexpr long kReceiveBufferBytes = 256 * 1024;
// Time-outs are capped at a day before they become whole milliseconds or seconds.
constexpr double kLongestTimeoutSeconds = 24.0 * 60 * 60;

long wholeMilliseconds(double seconds) {
    // At least 1 ms: curl reads 0 as "its own default", not as "at once".
    return std::max(1L, std::lround(std::min(seconds, kLongestTimeoutSeconds) * 1000.0));
}

long readSeconds(double seconds) {
    return std::max(1L, std::lround(std::ceil(std::min(seconds, kLongestTimeoutSeconds))));
}

void setCommonOptions(const CurlFunctions& curl, CURL* easy, const std::string& url, double connectTimeout, double readTimeout) {
    curl.easySetopt(easy, CURLOPT_URL, url.c_str());
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, wholeMilliseconds(connectTimeout));
    if (!Settings::instance().caFile().empty()) curl.easySetopt(easy, CURLOPT_CAINFO, Settings::instance().caFile().c_str());
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_TIME, readSeconds(readTimeout));
}

// What the trampolines need of one transfer.
struct Transfer {
    Transfer(const CurlFunctions& library, const CurlDownload::Options& given)
        : curl(&library), options(&given), watch(given.readTimeoutSeconds) {}
    const CurlFunctions* curl;
    const CurlDownload::Options* options;
    CURL* easy = nullptr;
    bool statusChecked = false;
    int refusal = CurlDownload::kOk;  // set when the answer's status keeps its body out
    StallWatch watch;
    bool stalled = false;
    std::int64_t received = 0;
    bool tooLarge = false;
};

// The status is known once the first body byte arrives: an error page, or the whole file
// sent in answer to a resumed request, is refused before a byte of it is passed on.
int refusalFor(const Transfer& transfer) {
    long status = 0;
    transfer.curl->easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= kErrorStatus) return CurlDownload::kHttpError;
    if (transfer.options->resumeFrom > 0 && status == kWholeFileStatus) return CurlDownload::kRangeError;
    return CurlDownload::kOk;
}

size_t writeTrampoline(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    if (!transfer->statusChecked) {
        transfer->statusChecked = true;
        transfer->refusal = refusalFor(*transfer);
    }
    if (transfer->refusal != CurlDownload::kOk) return 0;
    const CurlDownload::Options& options = *transfer->options;
    const auto bytes = static_cast<std::int64_t>(size * count);
    if (options.maxBytes >= 0 && bytes > options.maxBytes - transfer->received) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->received += bytes;
    if (!options.write) return size * count;
    return options.write(data, size, count, options.writeData);
}

int progressTrampoline(void* userData, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t uploadTotal,
                       curl_off_t uploadNow) {
    auto* transfer = static_cast<Transfer*>(userData);
    if (transfer->watch.stalled(static_cast<std::int64_t>(downloadNow), StallWatch::Clock::now())) {
        transfer->stalled = true;
        return 1;
    }
    const CurlDownload::Options& options = *transfer->options;
    if (!options.progress) return 0;
    return options.progress(options.progressData, static_cast<double>(downloadTotal),
                            static_cast<double>(downloadNow), static_cast<double>(uploadTotal),
                            static_cast<double>(uploadNow));
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

CurlDownload::Result CurlDownload::perform(const Options& options) {
    Result result;
    const CurlFunctions* library = startCurl();
    CURL* easy = library ? library->easyInit() : nullptr;
    if (!easy) {
        result.error = library ? "curl_easy_init failed" : "no libcurl: " + curlUnavailableReason();
        log("CurlDownload: %s for %s", result.error.c_str(), options.url.c_str());
        return result;
    }
    const CurlFunctions& curl = *library;
    Transfer transfer(curl, options);
    transfer.easy = easy;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    setCommonOptions(curl, easy, options.url, options.connectTimeoutSeconds, options.readTimeoutSeconds);
    curl.easySetopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl.easySetopt(easy, CURLOPT_FAILONERROR, 1L);
    curl.easySetopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, writeTrampoline);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.easySetopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(std::max<std::int64_t>(0, options.resumeFrom)));
    // Always on: the progress function watches for a stall after received bytes.
    curl.easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easySetopt(easy, CURLOPT_XFERINFOFUNCTION, progressTrampoline);
    curl.easySetopt(easy, CURLOPT_XFERINFODATA, &transfer);
    if (options.prepare) options.prepare(easy);

    const CURLcode code = curl.easyPerform(easy);
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &result.httpStatus);
    result.code = transfer.refusal != kOk ? transfer.refusal : static_cast<int>(code);
    if (transfer.stalled) result.code = kReadTimeout;
    if (transfer.tooLarge) result.code = kTooLarge;
    if (result.code != kOk) {
        if (transfer.tooLarge) {
            result.error = "answer longer than the " + std::to_string(options.maxBytes) + " bytes allowed";
        } else if (transfer.refusal != kOk) {
            result.error = "refused answer with HTTP status " + std::to_string(result.httpStatus);
        } else if (transfer.stalled) {
            result.error = transfer.watch.message();
        } else {
            result.error = errorBuffer[0] != '\0' ? errorBuffer : curl.easyStrerror(code);
        }
    }
    curl.easyCleanup(easy);
    return result;
}

double CurlDownload::contentLength(const std::string& url, double connectTimeoutSeconds, double readTimeoutSeconds,
                                   double deadlineSeconds) {
    const CurlFunctions* library = startCurl();
    CURL* easy = library ? library->easyInit() : nullptr;
    if (!easy) {
        log("CurlDownload: %s for the size of %s",
            library ? "curl_easy_init failed" : ("no libcurl: " + curlUnavailableReason()).c_str(), url.c_str());
        return -1.0;
    }
    const CurlFunctions& curl = *library;
    setCommonOptions(curl, easy, url, connectTimeoutSeconds, readTimeoutSeconds);
    curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, wholeMilliseconds(deadlineSeconds));
    curl.easySetopt(easy, CURLOPT_NOBODY, 1L);
    curl.easySetopt(easy, CURLOPT_HEADER, 1L);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, discard);
    double length = -1.0;
    const CURLcode code = curl.easyPerform(easy);
    long status = 0;
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t reported = -1;
    if (code != CURLE_OK) {
        log("CurlDownload: size of %s not had: %s", url.c_str(), curl.easyStrerror(code));
    } else if (status >= kErrorStatus) {
        log("CurlDownload: size of %s not had: HTTP status %ld", url.c_str(), status);
    } else if (curl.easyGetinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &reported) == CURLE_OK) {
        length = static_cast<double>(reported);
    }
    curl.easyCleanup(easy);
    return length;
}

std::string CurlDownload::escapeSegment(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

}  // namespace engine

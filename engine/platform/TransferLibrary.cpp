#include "engine/platform/TransferLibrary.h"

#include <array>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/CurlFunctions.h"

namespace engine {
namespace {

// One lock per kind of shared data, taken by libcurl around every use of the share.
std::array<std::mutex, CURL_LOCK_DATA_LAST>& shareLocks() {
    static std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    return locks;
}

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) shareLocks()[data].lock();
}

void unlockShare(CURL*, curl_lock_data data, void*) {
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) shareLocks()[data].unlock();
}

}  // namespace

bool initTransferLibrary(long flags) {
    setCurlStartFlags(flags);
    return true;
}

void* createDnsShare() {
    const CurlFunctions* curl = startCurl();
    if (!curl) {
        log("createDnsShare: no libcurl: %s", curlUnavailableReason().c_str());
        return nullptr;
    }
    CURLSH* share = curl->shareInit();
    if (!share) {
        log("createDnsShare: curl_share_init failed");
        return nullptr;
    }
    CURLSHcode code = curl->shareSetopt(share, CURLSHOPT_LOCKFUNC, lockShare);
    if (code == CURLSHE_OK) code = curl->shareSetopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
    if (code == CURLSHE_OK) code = curl->shareSetopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    if (code != CURLSHE_OK) {
        log("createDnsShare: configuring the share failed: %s", curl->shareStrerror(code));
        curl->shareCleanup(share);
        return nullptr;
    }
    return share;
}

bool attachDnsShare(void* transfer, void* share, long dnsCacheTimeoutSeconds) {
    if (!transfer || !share) {
        log("attachDnsShare: missing %s handle", transfer ? "share" : "transfer");
        return false;
    }
    const CurlFunctions* curl = startCurl();
    if (!curl) return false;  // no transfer handle can exist without the library
    CURL* easy = static_cast<CURL*>(transfer);
    CURLcode code = curl->easySetopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(share));
    if (code == CURLE_OK) code = curl->easySetopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, dnsCacheTimeoutSeconds);
    if (code == CURLE_OK) return true;
    log("attachDnsShare: %s", curl->easyStrerror(code));
    return false;
}

}  // namespace engine

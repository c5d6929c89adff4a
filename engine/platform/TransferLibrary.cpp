#include "engine/platform/TransferLibrary.h"

#include <curl/curl.h>

#include <array>
#include <mutex>

#include "engine/base/Log.h"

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

// Whether libcurl is started, and with which flags it starts.
struct StartState {
    std::mutex mutex;
    long flags = CURL_GLOBAL_ALL;
    bool started = false;
};

StartState& startState() {
    static StartState state;
    return state;
}

}  // namespace

bool initTransferLibrary(long flags) {
    StartState& state = startState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.flags = flags;
    return true;
}

bool startTransferLibrary() {
    StartState& state = startState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.started) return true;
    const CURLcode code = curl_global_init(state.flags);
    if (code != CURLE_OK) {
        log("startTransferLibrary: curl_global_init(%ld) failed: %s", state.flags, curl_easy_strerror(code));
        return false;
    }
    state.started = true;
    return true;
}

bool transferLibraryStarted() {
    StartState& state = startState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.started;
}

void* createDnsShare() {
    if (!startTransferLibrary()) return nullptr;
    CURLSH* share = curl_share_init();
    if (!share) {
        log("createDnsShare: curl_share_init failed");
        return nullptr;
    }
    CURLSHcode code = curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare);
    if (code == CURLSHE_OK) code = curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
    if (code == CURLSHE_OK) code = curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    if (code != CURLSHE_OK) {
        log("createDnsShare: configuring the share failed: %s", curl_share_strerror(code));
        curl_share_cleanup(share);
        return nullptr;
    }
    return share;
}

bool attachDnsShare(void* transfer, void* share, long dnsCacheTimeoutSeconds) {
    if (!transfer || !share) {
        log("attachDnsShare: missing %s handle", transfer ? "share" : "transfer");
        return false;
    }
    CURL* easy = static_cast<CURL*>(transfer);
    CURLcode code = curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(share));
    if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, dnsCacheTimeoutSeconds);
    if (code == CURLE_OK) return true;
    log("attachDnsShare: %s", curl_easy_strerror(code));
    return false;
}

}  // namespace engine

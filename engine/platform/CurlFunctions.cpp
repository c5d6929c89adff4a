#include "engine/platform/CurlFunctions.h"

#include <dlfcn.h>

#include <mutex>

#include "engine/base/Log.h"

namespace engine {
namespace {

struct CurlState {
    std::mutex mutex;
    long flags = CURL_GLOBAL_ALL;
    bool tried = false;
    bool started = false;
    std::string reason;
    CurlFunctions functions;
};

CurlState& state() {
    static CurlState curl;
    return curl;
}

// Sets `slot` to the library's function `name`; adds the name to `missing` when there is none.
template <class Function>
void bind(void* library, const char* name, Function& slot, std::string& missing) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
}

// Every function of CurlFunctions from `library`; the names it lacks in `missing`.
void bindAll(void* library, CurlFunctions& f, std::string& missing) {
    bind(library, "curl_global_init", f.globalInit, missing);
    bind(library, "curl_easy_init", f.easyInit, missing);
    bind(library, "curl_easy_cleanup", f.easyCleanup, missing);
    bind(library, "curl_easy_reset", f.easyReset, missing);
    bind(library, "curl_easy_setopt", f.easySetopt, missing);
    bind(library, "curl_easy_getinfo", f.easyGetinfo, missing);
    bind(library, "curl_easy_perform", f.easyPerform, missing);
    bind(library, "curl_easy_strerror", f.easyStrerror, missing);
    bind(library, "curl_slist_append", f.slistAppend, missing);
    bind(library, "curl_slist_free_all", f.slistFreeAll, missing);
    bind(library, "curl_multi_init", f.multiInit, missing);
    bind(library, "curl_multi_cleanup", f.multiCleanup, missing);
    bind(library, "curl_multi_add_handle", f.multiAddHandle, missing);
    bind(library, "curl_multi_remove_handle", f.multiRemoveHandle, missing);
    bind(library, "curl_multi_perform", f.multiPerform, missing);
    bind(library, "curl_multi_info_read", f.multiInfoRead, missing);
    bind(library, "curl_multi_poll", f.multiPoll, missing);
    bind(library, "curl_multi_wakeup", f.multiWakeup, missing);
    bind(library, "curl_share_init", f.shareInit, missing);
    bind(library, "curl_share_setopt", f.shareSetopt, missing);
    bind(library, "curl_share_cleanup", f.shareCleanup, missing);
    bind(library, "curl_share_strerror", f.shareStrerror, missing);
}

// Loads, binds and starts libcurl into `curl`; the reason when it cannot, "" when it did.
std::string loadAndStart(CurlState& curl) {
    void* library = dlopen(CurlFunctions::kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return dlerror();
    std::string missing;
    bindAll(library, curl.functions, missing);
    if (!missing.empty()) return std::string(CurlFunctions::kLibraryFile) + " has no " + missing;
    const CURLcode code = curl.functions.globalInit(curl.flags);
    if (code != CURLE_OK) {
        return "curl_global_init(" + std::to_string(curl.flags) + ") failed: " + curl.functions.easyStrerror(code);
    }
    return "";
}

}  // namespace

void setCurlStartFlags(long flags) {
    CurlState& curl = state();
    std::lock_guard<std::mutex> lock(curl.mutex);
    curl.flags = flags;
}

const CurlFunctions* startCurl() {
    CurlState& curl = state();
    std::lock_guard<std::mutex> lock(curl.mutex);
    if (!curl.tried) {
        curl.tried = true;
        curl.reason = loadAndStart(curl);
        curl.started = curl.reason.empty();
        if (!curl.started) logWarning("Transfers: libcurl is not available, every transfer fails: %s", curl.reason.c_str());
    }
    return curl.started ? &curl.functions : nullptr;
}

std::string curlUnavailableReason() {
    CurlState& curl = state();
    std::lock_guard<std::mutex> lock(curl.mutex);
    return curl.reason;
}

bool curlStarted() {
    CurlState& curl = state();
    std::lock_guard<std::mutex> lock(curl.mutex);
    return curl.started;
}

}  // namespace engine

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

#ifdef VONARO_CURL_LINKED
// libcurl is linked into the program (a build that bundles it statically): its own functions.
#define VONARO_CURL_ENTRY(slot, name) f.slot = &::name
#else
// Sets `slot` to the library's function `name`; adds the name to `missing` when there is none.
template <class Function>
void bind(void* library, const char* name, Function& slot, std::string& missing) {
    slot = reinterpret_cast<Function>(dlsym(library, name));
    if (slot == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
}
#define VONARO_CURL_ENTRY(slot, name) bind(library, #name, f.slot, missing)
#endif

// Every function of CurlFunctions, from `library` (unused where libcurl is linked); the names
// it lacks in `missing`.
void bindAll([[maybe_unused]] void* library, CurlFunctions& f, [[maybe_unused]] std::string& missing) {
    VONARO_CURL_ENTRY(globalInit, curl_global_init);
    VONARO_CURL_ENTRY(easyInit, curl_easy_init);
    VONARO_CURL_ENTRY(easyCleanup, curl_easy_cleanup);
    VONARO_CURL_ENTRY(easyReset, curl_easy_reset);
    VONARO_CURL_ENTRY(easySetopt, curl_easy_setopt);
    VONARO_CURL_ENTRY(easyGetinfo, curl_easy_getinfo);
    VONARO_CURL_ENTRY(easyPerform, curl_easy_perform);
    VONARO_CURL_ENTRY(easyStrerror, curl_easy_strerror);
    VONARO_CURL_ENTRY(slistAppend, curl_slist_append);
    VONARO_CURL_ENTRY(slistFreeAll, curl_slist_free_all);
    VONARO_CURL_ENTRY(multiInit, curl_multi_init);
    VONARO_CURL_ENTRY(multiCleanup, curl_multi_cleanup);
    VONARO_CURL_ENTRY(multiAddHandle, curl_multi_add_handle);
    VONARO_CURL_ENTRY(multiRemoveHandle, curl_multi_remove_handle);
    VONARO_CURL_ENTRY(multiPerform, curl_multi_perform);
    VONARO_CURL_ENTRY(multiInfoRead, curl_multi_info_read);
    VONARO_CURL_ENTRY(multiPoll, curl_multi_poll);
    VONARO_CURL_ENTRY(multiWakeup, curl_multi_wakeup);
    VONARO_CURL_ENTRY(shareInit, curl_share_init);
    VONARO_CURL_ENTRY(shareSetopt, curl_share_setopt);
    VONARO_CURL_ENTRY(shareCleanup, curl_share_cleanup);
    VONARO_CURL_ENTRY(shareStrerror, curl_share_strerror);
}
#undef VONARO_CURL_ENTRY

// Loads, binds and starts libcurl into `curl`; the reason when it cannot, "" when it did.
std::string loadAndStart(CurlState& curl) {
    std::string missing;
#ifdef VONARO_CURL_LINKED
    bindAll(nullptr, curl.functions, missing);
#else
    void* library = dlopen(CurlFunctions::kLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return dlerror();
    bindAll(library, curl.functions, missing);
#endif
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

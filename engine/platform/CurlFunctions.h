#pragma once
// libcurl, loaded the first time a transfer needs it rather than linked into the program, so
// that a process that transfers nothing never maps it nor the TLS, LDAP, SSH and Kerberos
// libraries it brings (about thirty). The functions the transfer code calls are bound here
// from the library's own file (kLibraryFile, found by the dynamic loader as a linked library
// would be); the types and constants still come from <curl/curl.h>. Only the transfer code
// (HttpClient, CurlDownload, TransferLibrary) includes this header. A build that links libcurl
// into the program instead (-DVONARO_CURL_AT_RUN_TIME=OFF: a phone's library that bundles it
// statically) binds the linked functions, and nothing is loaded.
//
// The first call loads the library and runs its process-wide start (curl_global_init, with the
// flags given to setCurlStartFlags); the library then stays loaded and started until the
// process ends. Any thread; the first call is made once however many threads ask at once.

#include <curl/curl.h>

#include <string>

namespace engine {

struct CurlFunctions {
    // The library's file, by the name the loader knows it (its ABI version).
    static constexpr const char* kLibraryFile = "libcurl.so.4";

    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&::curl_share_init) shareInit = nullptr;
    decltype(&::curl_share_setopt) shareSetopt = nullptr;
    decltype(&::curl_share_cleanup) shareCleanup = nullptr;
    decltype(&::curl_share_strerror) shareStrerror = nullptr;
};

// The flags of the process-wide start (CURL_GLOBAL_ALL unless set); read by the first
// startCurl.
void setCurlStartFlags(long flags);
// libcurl loaded and started; null when it cannot be (the reason is logged once and given by
// curlUnavailableReason), and every transfer then fails with that reason.
const CurlFunctions* startCurl();
// Why startCurl gave null ("" while it has not failed).
std::string curlUnavailableReason();
// True once startCurl has loaded and started libcurl.
bool curlStarted();

}  // namespace engine

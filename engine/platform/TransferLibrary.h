#pragma once
// The game's direct uses of libcurl, kept behind the engine so that game code never
// includes it: the process-wide initialisation, and a share handle that lets downloads
// reuse resolved host names. Handles are passed as opaque pointers (CURL*, CURLSH*).

namespace engine {

// curl_global_init with the given feature flags (3: every feature). False (logged) on failure.
bool initTransferLibrary(long flags);
// curl_global_cleanup, when the player quits. No transfer may run any more (shut the HTTP
// client down first).
void cleanupTransferLibrary();

// A new share handle (CURLSH*) that shares the DNS cache between the transfers attached to
// it. Its lock callbacks make it safe for transfers running on several threads at once.
// Null (logged) on failure. Lives until the process ends.
void* createDnsShare();

// Attaches `share` to the easy handle `transfer` (CURL*) and sets the transfer's DNS-cache
// timeout. False (logged) when either handle is null or libcurl refuses.
bool attachDnsShare(void* transfer, void* share, long dnsCacheTimeoutSeconds);

}  // namespace engine

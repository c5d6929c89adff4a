#pragma once
// The game's direct uses of libcurl, kept behind the engine so that game code never
// includes it: the process-wide start's flags, and a share handle that lets downloads
// reuse resolved host names. Handles are passed as opaque pointers (CURL*, CURLSH*).
//
// libcurl is loaded and started (curl_global_init: TLS libraries, their configuration files)
// only when the first transfer or share handle is made (CurlFunctions.h), so a run that never
// transfers anything never pays for it. Once started it stays until the process ends: a song
// download may still run on its own thread when the player quits, and the DNS share lives as
// long as the process; the system takes back what libcurl holds. Any thread.

namespace engine {

// Keeps the feature flags of libcurl's start (3: every feature) for the first transfer. True;
// a failure of the start itself is logged when it happens.
bool initTransferLibrary(long flags);

// A new share handle (CURLSH*) that shares the DNS cache between the transfers attached to
// it. Its lock callbacks make it safe for transfers running on several threads at once.
// Null (logged) on failure, libcurl's absence included. Lives until the process ends.
void* createDnsShare();

// Attaches `share` to the easy handle `transfer` (CURL*) and sets the transfer's DNS-cache
// timeout. False (logged) when either handle is null or libcurl refuses.
bool attachDnsShare(void* transfer, void* share, long dnsCacheTimeoutSeconds);

}  // namespace engine

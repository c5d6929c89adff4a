#pragma once
// The game's direct uses of libcurl, kept behind the engine so that game code never
// includes it: the process-wide initialisation, and a share handle that lets downloads
// reuse resolved host names. Handles are passed as opaque pointers (CURL*, CURLSH*).
//
// libcurl's process-wide start (curl_global_init: TLS libraries, their configuration files)
// is put off until the first transfer handle is made, so a run that never transfers anything
// never pays for it. Once started it stays started until the process ends: a song download
// may still run on its own thread when the player quits, and the DNS share lives as long as
// the process; the system takes back what libcurl holds. Any thread.

namespace engine {

// The feature flags of the start (3: every feature), kept for the first transfer. True; the
// start's own failure is logged when it happens.
bool initTransferLibrary(long flags);
// Starts libcurl with the kept flags (every feature when none were given) unless it is
// started; every maker of a transfer or share handle calls it first. False (logged) on
// failure.
bool startTransferLibrary();
// True once libcurl is started.
bool transferLibraryStarted();

// A new share handle (CURLSH*) that shares the DNS cache between the transfers attached to
// it. Its lock callbacks make it safe for transfers running on several threads at once.
// Null (logged) on failure. Lives until the process ends.
void* createDnsShare();

// Attaches `share` to the easy handle `transfer` (CURL*) and sets the transfer's DNS-cache
// timeout. False (logged) when either handle is null or libcurl refuses.
bool attachDnsShare(void* transfer, void* share, long dnsCacheTimeoutSeconds);

}  // namespace engine

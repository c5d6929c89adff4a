#pragma once
// What vonaro-hostsign does, apart from its command line: the platform's secret kept in a
// file of its own (the seed in hexadecimal, readable by its owner only), and a host profile
// given the assertion for its uid (its "assertion = ..." line replaced, or added). Files are
// written whole (a temporary file renamed over the old one), so a profile is never left half
// written. Every function returns false with a one-line `error` on failure.

#include <cstdint>
#include <string>

namespace hostsign {

// Writes a new secret to `secretPath` (which must not exist yet) and sets `publicKeyHex`.
bool makeKeys(const std::string& secretPath, std::string& publicKeyHex, std::string& error);
// The public key of the secret in `secretPath`.
bool publicKey(const std::string& secretPath, std::string& publicKeyHex, std::string& error);
// Signs an assertion of the profile's uid dated `unixSeconds` and writes it into the profile.
bool signProfile(const std::string& secretPath, const std::string& profilePath, int64_t unixSeconds,
                 std::string& assertion, std::string& error);

}  // namespace hostsign

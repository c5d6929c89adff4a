/*
 * Creates key pairs and signs host profiles, with the cryptography left to HostAssertion. makeKeys
 * writes the seed as one line of hexadecimal; publicKey and signProfile read it back through
 * readSeed, so the two sides must agree on that format. signProfile parses the profile only to
 * learn its uid, then edits the original text, which keeps the other lines in place. No state is
 * kept between calls.
 */
#include "ProfileSigner.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "HostAssertion.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HostProfile.h"

using vonaro::server::HostAssertion;

namespace hostsign {
namespace {

constexpr const char* kAssertionKey = "assertion";

// Reads in binary mode, so line ends reach the caller unchanged. An empty file gives an empty text
// and counts as success.
bool readFile(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Strips the line end that makeKeys appends before decoding, since the digits alone are expected.
// Only trailing newlines and carriage returns go; a trailing space stays part of the text. `seed`
// receives raw bytes, half as many as the digits, and is left untouched on failure.
bool readSeed(const std::string& secretPath, std::string& seed, std::string& error) {
    std::string text;
    if (!readFile(secretPath, text, error)) return false;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const auto bytes = HostAssertion::fromHex(text, HostAssertion::kSeedBytes);
    if (!bytes) {
        error = secretPath + " does not hold a secret of " + std::to_string(2 * HostAssertion::kSeedBytes) +
                " hexadecimal digits";
        return false;
    }
    seed = *bytes;
    return true;
}

// True when the line sets `key` ("key = ...", spaces allowed around the key).
bool setsKey(const std::string& line, const std::string& key) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, key.size(), key) != 0) return false;
    // The next character after the key that is not a blank must be "=". For "assertion = ab" the
    // search starts at 9 and finds "=" at 10; for "assertions = ab" it finds "s", so a longer key
    // does not match.
    const size_t after = line.find_first_not_of(" \t", first + key.size());
    return after != std::string::npos && line[after] == '=';
}

// The profile text with its assertion line replaced, or added at the end.
std::string withAssertion(const std::string& text, const std::string& assertion) {
    std::istringstream lines(text);
    std::string out;
    bool replaced = false;
    for (std::string line; std::getline(lines, line);) {
        if (setsKey(line, kAssertionKey)) {
            line = std::string(kAssertionKey) + " = " + assertion;
            replaced = true;
        }
        // getline drops the newline, so it is put back here; a last line that had none gains one,
        // which also lets an added assertion start on its own line.
        out += line + "\n";
    }
    if (!replaced) out += std::string(kAssertionKey) + " = " + assertion + "\n";
    return out;
}

}  // namespace

bool makeKeys(const std::string& secretPath, std::string& publicKeyHex, std::string& error) {
    const HostAssertion::KeyPair pair = HostAssertion::generateKeys();
    // O_EXCL makes the call fail when the path exists, so an earlier secret is never overwritten.
    // The mode is given at creation, so the file is not open to other users even briefly.
    const int fd = ::open(secretPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + secretPath + " (it must not exist yet)";
        return false;
    }
    const std::string line = pair.seedHex + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // Closing comes before the check so that the descriptor is released after a failed write too,
    // and an error reported only by close still counts.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = "cannot write " + secretPath;
        return false;
    }
    publicKeyHex = pair.publicKeyHex;
    return true;
}

bool publicKey(const std::string& secretPath, std::string& publicKeyHex, std::string& error) {
    std::string seed;
    if (!readSeed(secretPath, seed, error)) return false;
    publicKeyHex = HostAssertion::publicKeyOfSeed(seed);
    return true;
}

bool signProfile(const std::string& secretPath, const std::string& profilePath, int64_t unixSeconds,
                 std::string& assertion, std::string& error) {
    std::string seed;
    std::string text;
    if (!readSeed(secretPath, seed, error) || !readFile(profilePath, text, error)) return false;
    const auto profile = engine::HostProfile::parse(text, error);
    if (!profile) {
        error = profilePath + ": " + error;
        return false;
    }
    // The uid comes from the parsed profile, so the assertion matches the file it is written into.
    // `assertion` is already set if the write below fails.
    assertion = HostAssertion::sign({profile->uid, unixSeconds}, seed);
    const std::string signedText = withAssertion(text, assertion);
    if (!engine::FileUtils::instance().writeFileAtomically(profilePath, signedText.data(), signedText.size())) {
        error = "cannot write " + profilePath;
        return false;
    }
    return true;
}

}  // namespace hostsign

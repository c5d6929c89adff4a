// vonaro-hostsign: the host platform's side of host assertions, for tests and for operators
// running their own platform.
//
//   vonaro-hostsign keygen SECRET_FILE         new key pair: the secret to SECRET_FILE (made
//                                              readable by its owner only), the public key
//                                              (for vonaro-server --host-key) on standard output
//   vonaro-hostsign public SECRET_FILE         the public key of a secret
//   vonaro-hostsign sign SECRET_FILE PROFILE [--time UNIX_SECONDS]
//                                              signs an assertion of the profile's uid, dated
//                                              now or at the given time, into the profile
//
// Exit status 0 on success, 1 on failure (the reason on standard error), 2 on a usage error.

#include <charconv>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "ProfileSigner.h"

namespace {

constexpr const char* kUsage =
    "usage: vonaro-hostsign keygen SECRET_FILE\n"
    "       vonaro-hostsign public SECRET_FILE\n"
    "       vonaro-hostsign sign SECRET_FILE PROFILE [--time UNIX_SECONDS]\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int done(bool ok, const std::string& output, const std::string& error) {
    if (!ok) {
        std::fprintf(stderr, "vonaro-hostsign: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string output;
    std::string error;
    if (args.size() == 2 && args[0] == "keygen") return done(hostsign::makeKeys(args[1], output, error), output, error);
    if (args.size() == 2 && args[0] == "public") return done(hostsign::publicKey(args[1], output, error), output, error);
    if ((args.size() == 3 || args.size() == 5) && args[0] == "sign") {
        int64_t time = static_cast<int64_t>(std::time(nullptr));
        if (args.size() == 5) {
            const std::string& text = args[4];
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), time);
            if (args[3] != "--time" || status != std::errc() || end != text.data() + text.size() || time < 0) return usage();
        }
        return done(hostsign::signProfile(args[1], args[2], time, output, error), output, error);
    }
    return usage();
}

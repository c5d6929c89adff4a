// The command lines of the hosts: arguments (the input cut at NUL bytes) go through the
// settings flags and then the headless host's own options; each is taken or refused with a
// message, and a refused settings value leaves the settings as they were.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HeadlessOptions.h"
#include "engine/platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"vonaro-headless"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<const char*> argv;
    for (const auto& arg : args) argv.push_back(arg.c_str());
    engine::Settings& settings = engine::Settings::instance();
    settings.reset();
    std::vector<std::string> rest = settings.applyArguments(static_cast<int>(argv.size()), argv.data());
    if (rest.empty() || rest.size() > args.size()) std::abort();
    rest.erase(rest.begin());
    HeadlessOptions options;
    std::string error;
    if (!options.parse(rest, error) && error.empty()) std::abort();
    settings.reset();
    return 0;
}

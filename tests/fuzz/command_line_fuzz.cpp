// The command line of the headless host: arguments (the input cut at NUL bytes) go through
// its table of flags with the settings flags; each is taken or refused with a message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "HeadlessOptions.h"
#include "SettingsFlags.h"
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
    HeadlessOptions options;
    CommandLine line("vonaro-headless", "fuzzed");
    options.addFlags(line);
    SettingsFlags::addTo(line);
    line.parse(static_cast<int>(argv.size()), argv.data());
    settings.reset();
    return 0;
}

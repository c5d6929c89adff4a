// The command line of the headless host: arguments (the input cut at NUL bytes) go through
// its table of flags with the settings flags; each is taken or refused with a message.
// A refusal prints the usage to stderr, --help the help to stdout: tools/fuzz.sh runs every
// target with -close_fd_mask=3, as a run by hand should.

#include <cstddef>
#include <cstdint>

#include "CommandLine.h"
#include "FuzzArguments.h"
#include "HeadlessOptions.h"
#include "SettingsFlags.h"
#include "engine/platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzArguments args("vonaro-headless", data, size);
    engine::Settings& settings = engine::Settings::instance();
    settings.reset();
    HeadlessOptions options;
    CommandLine line("vonaro-headless", "fuzzed");
    options.addFlags(line);
    SettingsFlags::addTo(line);
    line.parse(args.argc(), args.argv());
    settings.reset();
    return 0;
}

// The command line of the headless host: arguments (the input cut at NUL bytes) go through
// its table of flags with the settings flags; each is taken or refused with a message.
// A refusal prints the usage to stderr, --help the help to stdout: tools/fuzz.sh runs every
// target with -close_fd_mask=3, as a run by hand should.

#include <cstddef>
#include <cstdint>

#include "HeadlessOptions.h"
#include "HostCommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HeadlessOptions options;
    parseHostCommandLine("vonaro-headless", data, size, [&](CommandLine& line) { options.addFlags(line); });
    return 0;
}

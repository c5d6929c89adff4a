// The command line of the desktop window: arguments (the input cut at NUL bytes) go through
// its table of flags with the settings flags; each is taken or refused with a message, and a
// line that is taken leaves a window size within the flag's bounds. A refusal prints the
// usage to stderr, --help the help to stdout: tools/fuzz.sh runs every target with
// -close_fd_mask=3, as a run by hand should.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DesktopOptions.h"
#include "HostCommandLine.h"

namespace {

// --size takes sides of 16 to 16384 pixels.
bool withinSideBounds(const DesktopOptions& options) {
    const auto side = [](int pixels) { return pixels >= 16 && pixels <= 16384; };
    return side(options.width) && side(options.height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DesktopOptions options;
    const auto outcome =
        parseHostCommandLine("vonaro", data, size, [&](CommandLine& line) { options.addFlags(line); });
    if (outcome == CommandLine::Outcome::Run && !withinSideBounds(options)) std::abort();
    return 0;
}

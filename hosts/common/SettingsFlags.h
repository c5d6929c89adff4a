#pragma once
// The flags every host takes for the process-wide settings (engine/platform/Settings.h) and
// the log: --server, --resources, --cache-dir, --data-dir, --font, --audio, --profile,
// --use-sdk, --verbose. Values
// that cannot be right are refused while the command line is read: a server that is not an
// http or https address, a resources folder that is missing or holds no packaged songs table.

class CommandLine;

namespace SettingsFlags {

// Environment variable that, set to anything but "" or "0", shows the debug lines as --verbose does.
constexpr const char* kVerboseVariable = "VONARO_VERBOSE";

// Adds the settings flags to `line`.
void addTo(CommandLine& line);

// Shows the fixed diagnostic lines only when --verbose or VONARO_VERBOSE asks for them;
// warnings and errors always show. Call before parsing, so --verbose can override it.
void setQuietLog();

}  // namespace SettingsFlags

#pragma once
// The flags every host takes for the process-wide settings (engine/platform/Settings.h), the
// player's settings for one run (engine/platform/HostSettings.h: they win over the kept ones
// and are not kept) and the log: --server, --resources, --cache-dir, --data-dir, --font,
// --audio, --profile, --use-sdk, --music-volume, --effects-volume, --fullscreen, --verbose. Values
// that cannot be right are refused while the command line is read: a server that is not an
// http or https address, a resources folder that is missing or holds no packaged songs table.

class CommandLine;

namespace SettingsFlags {

// Environment variable that, set to anything but "" or "0", shows the debug lines as --verbose does.
constexpr const char* kVerboseVariable = "VONARO_VERBOSE";

// Adds the settings flags to `line`.
void addTo(CommandLine& line);

// The resources folder of an installed game, relative to the folder of the executable: with
// the hosts in PREFIX/bin, the resources are in PREFIX/share/vonaro.
constexpr const char* kInstalledResources = "../share/vonaro";

// Makes the installed resources folder the default one when it exists next to the running
// executable (an installed game runs without its source tree); VONARO_RESOURCES and
// --resources still choose another. Call before parsing.
void useInstalledResources();

// Shows the fixed diagnostic lines only when --verbose or VONARO_VERBOSE asks for them;
// warnings and errors always show. Call before parsing, so --verbose can override it.
void setQuietLog();

}  // namespace SettingsFlags

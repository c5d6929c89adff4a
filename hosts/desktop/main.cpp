// vonaro: the game in a desktop window. `vonaro --help` prints the command line.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommandLine.h"
#include "DesktopHost.h"
#include "SettingsFlags.h"
#include "TimingFlags.h"
#include "SongArgument.h"
#include "app/GameHost.h"
#include "engine/backends/ImageCodecs.h"
#include "engine/backends/TtfTextRasteriser.h"
#include "engine/director/ProfileHostBridge.h"

namespace {

constexpr const char* kProgram = "vonaro";
constexpr const char* kSummary =
    "Opens the game in a resizable window. The mouse is a finger, and Z and X (see --keys) touch\n"
    "at the cursor while held; F11 or Alt+Enter is full screen; Escape or Backspace is the\n"
    "Back key; F12 saves the window as vonaro-N.png in the working folder.";
constexpr const char* kDisplayNote =
    "It needs a display (DISPLAY or WAYLAND_DISPLAY); SDL_VIDEODRIVER chooses a video driver\n"
    "explicitly. Without a display, vonaro-headless runs the game (vonaro-headless --help).";

bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
    engine::installImageCodecs();
    engine::installTtfText();
    SettingsFlags::setQuietLog();
    SettingsFlags::useInstalledResources();
    DesktopOptions options;
    CommandLine line(kProgram, kSummary);
    options.addFlags(line);
    SettingsFlags::addTo(line);
    TimingFlags::addTo(line);
    line.addNote(SongArgument::kHelp);
    line.addNote(kDisplayNote);
    switch (line.parse(argc, argv)) {
        case CommandLine::Outcome::Help: return 0;
        case CommandLine::Outcome::Refused: return CommandLine::kUsageExit;
        case CommandLine::Outcome::Run: break;
    }
    std::string error;
    if (options.playSong && options.replayFile) return line.refuse("--play and --replay cannot be given together");
    if (options.playSong) {
        const std::string given = *options.playSong;
        if (!SongArgument::packagedName(given, *options.playSong, error)) return line.refuse(error);
    }
    // The profile's account plays; after a host-driven game the main menu comes back.
    if (!engine::ProfileHostBridge::installFromSettings(error, GameHost::returnToMainMenuAfterHost)) {
        return line.refuse(error);
    }
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        std::fprintf(stderr,
                     "%s: no display: neither DISPLAY nor WAYLAND_DISPLAY is set. vonaro-headless runs the game "
                     "without a window; SDL_VIDEODRIVER chooses a video driver for %s explicitly.\n",
                     kProgram, kProgram);
        return 1;
    }
    DesktopHost host(std::move(options));
    if (!host.open()) return 1;
    return host.run();
}

// vonaro: the game in a desktop window. See DesktopOptions.h for the command line.

#include <cstdio>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "app/GameHost.h"
#include "engine/platform/ProfileHostBridge.h"
#include "engine/platform/Settings.h"

int main(int argc, char** argv) {
    std::vector<std::string> rest = engine::Settings::instance().applyArguments(argc, argv);
    if (!rest.empty()) rest.erase(rest.begin());  // the program name
    DesktopOptions options;
    std::string error;
    if (!options.parse(rest, error)) {
        std::fprintf(stderr, "vonaro: %s\nusage: vonaro [--size WxH] [--seconds S] [--screenshot T:FILE]... [--log-input]\n",
                     error.c_str());
        return 2;
    }
    // The profile's account plays; after a host-driven game the main menu comes back.
    if (!engine::ProfileHostBridge::installFromSettings(error, GameHost::returnToMainMenuAfterHost)) {
        std::fprintf(stderr, "vonaro: %s\n", error.c_str());
        return 2;
    }
    DesktopHost host(std::move(options));
    if (!host.open()) return 1;
    return host.run();
}

#pragma once
// A fuzz input through a host's command line as its main reads it: the input cut into
// arguments (FuzzArguments), the host's own flags added by `addHostFlags`, then the settings
// flags every host takes. Settings are reset before and after, so inputs do not leak into
// each other. Returns what the parse decided.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "CommandLine.h"
#include "FuzzArguments.h"
#include "SettingsFlags.h"
#include "engine/platform/Settings.h"

inline CommandLine::Outcome parseHostCommandLine(const char* program, const uint8_t* data, size_t size,
                                                 const std::function<void(CommandLine&)>& addHostFlags) {
    const FuzzArguments args(program, data, size);
    engine::Settings& settings = engine::Settings::instance();
    settings.reset();
    CommandLine line(program, "fuzzed");
    addHostFlags(line);
    SettingsFlags::addTo(line);
    const CommandLine::Outcome outcome = line.parse(args.argc(), args.argv());
    settings.reset();
    return outcome;
}

#pragma once
// The timing flags every host takes: --offset MS, the audio offset for this run (positive:
// the music reaches the player later, so every note falls due MS later), overriding the
// stored one (ground/AudioOffset.h) without storing it. A value that is not a whole number of
// milliseconds within ±AudioOffset::kMaxMs is refused while the command line is read.

#include <string>

class CommandLine;

namespace TimingFlags {

void addTo(CommandLine& line);

// `text` as whole milliseconds within ±AudioOffset::kMaxMs; false with `error` naming `flag`.
bool parseOffset(const std::string& flag, const std::string& text, int& ms, std::string& error);

}  // namespace TimingFlags

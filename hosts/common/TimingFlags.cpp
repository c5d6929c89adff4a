/*
 * Reads the --offset flag and sets it as the override of AudioOffset for this run. addTo's handler
 * passes the text through parseOffset and calls setOverride only when that accepts it.
 */
#include "TimingFlags.h"

#include "CommandLine.h"
#include "FlagValues.h"
#include "ground/AudioOffset.h"

namespace TimingFlags {

bool parseOffset(const std::string& flag, const std::string& text, int& ms, std::string& error) {
    long value = 0;
    // Both ends of the range are allowed, and `ms` keeps its old value on a refusal.
    if (!parseWholeNumber(text, -AudioOffset::kMaxMs, AudioOffset::kMaxMs, value)) {
        error = flag + " needs whole milliseconds from -" + std::to_string(AudioOffset::kMaxMs) + " to " +
                std::to_string(AudioOffset::kMaxMs) + ", got \"" + text + "\"";
        return false;
    }
    // Only values within the limit reach this narrowing from long to int.
    ms = static_cast<int>(value);
    return true;
}

void addTo(CommandLine& line) {
    line.add({"--offset", "MS",
              "audio offset for this run, in ms (positive: the music reaches you later, so every note falls "
              "due MS later); default: the stored one (" + std::string(AudioOffset::kKey) + ")",
              [](const std::string& value, std::string& error) {
                  int ms = 0;
                  if (!parseOffset("--offset", value, ms, error)) return false;
                  AudioOffset::setOverride(ms);
                  return true;
              }});
}

}  // namespace TimingFlags

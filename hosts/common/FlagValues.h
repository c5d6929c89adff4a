#pragma once
// Parsers and checks for flag values shared by the hosts. Each returns false with `error`
// set to a message that names the flag and what it wants.

#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"

// A finite, non-negative number of seconds written wholly as a number ("1.5", not "1.5s").
bool parseSeconds(const std::string& text, double& out);

// A whole number from `low` to `high` written wholly as one ("12", not "12ms" or "1.5").
bool parseWholeNumber(const std::string& text, long low, long high, long& out);

// A file the run will write: its folder must exist and be writable now, so a bad path fails
// before the run instead of after it.
bool checkOutputFile(const std::string& flag, const std::string& path, std::string& error);

// A file the run will write at a time: TIME:FILE, TIME in seconds, FILE checked as above.
struct TimedFile {
    double time = 0;
    std::string file;
};
bool parseTimedFile(const std::string& flag, const std::string& value, TimedFile& out, std::string& error);

// Handlers for the common kinds of flag: each stores the value in `into` (which must outlive
// the command line) once it is checked.
CommandLine::Handler storeText(std::optional<std::string>& into);
CommandLine::Handler setSwitch(bool& into, bool value);
CommandLine::Handler storeSeconds(const std::string& flag, std::optional<double>& into);
CommandLine::Handler appendTimedFile(const std::string& flag, std::vector<TimedFile>& into);

#include "FlagValues.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

bool parseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(out) && out >= 0;
}

bool checkOutputFile(const std::string& flag, const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    if (path.empty() || !file.has_filename()) {
        error = flag + ": \"" + path + "\" names no file";
        return false;
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) {
        error = flag + ": the folder \"" + folder.string() + "\" of \"" + path + "\" does not exist";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        error = flag + ": the folder \"" + folder.string() + "\" of \"" + path + "\" is not writable";
        return false;
    }
    if (fs::is_directory(file, ignored)) {
        error = flag + ": \"" + path + "\" is a folder, not a file";
        return false;
    }
    return true;
}

bool parseTimedFile(const std::string& flag, const std::string& value, TimedFile& out, std::string& error) {
    const size_t colon = value.find(':');
    if (colon == std::string::npos || colon + 1 >= value.size() || !parseSeconds(value.substr(0, colon), out.time)) {
        error = flag + " needs TIME:FILE, got \"" + value + "\"";
        return false;
    }
    out.file = value.substr(colon + 1);
    return checkOutputFile(flag, out.file, error);
}

CommandLine::Handler storeText(std::optional<std::string>& into) {
    return [&into](const std::string& value, std::string&) {
        into = value;
        return true;
    };
}

CommandLine::Handler setSwitch(bool& into, bool value) {
    return [&into, value](const std::string&, std::string&) {
        into = value;
        return true;
    };
}

CommandLine::Handler storeSeconds(const std::string& flag, std::optional<double>& into) {
    return [flag, &into](const std::string& value, std::string& error) {
        double seconds = 0;
        if (!parseSeconds(value, seconds)) {
            error = flag + " needs a number of seconds, got \"" + value + "\"";
            return false;
        }
        into = seconds;
        return true;
    };
}

CommandLine::Handler appendTimedFile(const std::string& flag, std::vector<TimedFile>& into) {
    return [flag, &into](const std::string& value, std::string& error) {
        TimedFile file;
        if (!parseTimedFile(flag, value, file, error)) return false;
        into.push_back(file);
        return true;
    };
}

bool parseWholeNumber(const std::string& text, long low, long high, long& out) {
    errno = 0;
    char* end = nullptr;
    const long value = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || errno != 0 || value < low || value > high) return false;
    out = value;
    return true;
}

#include "engine/platform/Settings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"

namespace engine {
namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::string withSlash(std::string dir) {
    if (dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string homeDir() {
    if (auto home = environment("HOME")) return *home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/tmp";
}

// An XDG base directory: the variable when it holds an absolute path, else $HOME + fallback.
std::string xdgDir(const char* variable, const char* homeRelative) {
    if (auto dir = environment(variable); dir && dir->front() == '/') return *dir;
    return homeDir() + homeRelative;
}

std::string defaultCacheDir() {
#if defined(__ANDROID__)
    return "/sdcard/.vonaro/resources/";
#else
    return withSlash(xdgDir("XDG_CACHE_HOME", "/.cache")) + "vonaro/resources/";
#endif
}

std::string defaultDataDir() {
#if defined(__ANDROID__)
    return "/sdcard/.vonaro/data/";
#else
    return withSlash(xdgDir("XDG_DATA_HOME", "/.local/share")) + "vonaro/";
#endif
}

bool validSeconds(double seconds) { return std::isfinite(seconds) && seconds > 0.0; }

std::optional<double> parseSeconds(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !validSeconds(value)) return std::nullopt;
    return value;
}

double secondsFromEnvironment(const char* name, double fallback) {
    const auto text = environment(name);
    if (!text) return fallback;
    if (auto seconds = parseSeconds(*text)) return *seconds;
    logWarning("Settings: %s='%s' is not a positive number of seconds; using %g", name, text->c_str(),
        fallback);
    return fallback;
}

long long bytesFromEnvironment(const char* name, long long fallback) {
    const auto text = environment(name);
    if (!text) return fallback;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    if (end != text->c_str() && *end == '\0' && errno == 0 && value > 0) return value;
    logWarning("Settings: %s='%s' is not a positive number of bytes; using %lld", name, text->c_str(), fallback);
    return fallback;
}

}  // namespace

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

Settings::Settings() { reset(); }

void Settings::reset() {
    serverBase_ = kDefaultServerBase;
    resourcesDir_ = withSlash(VONARO_DEFAULT_RESOURCES);
    cacheDir_ = defaultCacheDir();
    dataDir_ = defaultDataDir();
    fonts_.clear();
    audioBackend_ = AudioBackendKind::Sdl;

    if (auto server = environment("VONARO_SERVER")) setServerBase(*server);
    if (auto dir = environment("VONARO_RESOURCES")) setResourcesDir(*dir);
    if (auto dir = environment("VONARO_CACHE_DIR")) setCacheDir(*dir);
    if (auto dir = environment("VONARO_DATA_DIR")) setDataDir(*dir);
    if (auto map = environment("VONARO_FONTS")) {
        size_t start = 0;
        while (start <= map->size()) {
            const size_t end = std::min(map->find(';', start), map->size());
            if (end > start) addFontEntry(map->substr(start, end - start));
            start = end + 1;
        }
    }
    if (auto audio = environment("VONARO_AUDIO")) {
        if (auto kind = parseAudioBackend(*audio)) audioBackend_ = *kind;
    }
    connectTimeout_ = secondsFromEnvironment("VONARO_HTTP_CONNECT_TIMEOUT",
                                             kDefaultConnectTimeoutSeconds);
    readTimeout_ = secondsFromEnvironment("VONARO_HTTP_TIMEOUT", kDefaultReadTimeoutSeconds);
    httpDeadline_ = secondsFromEnvironment("VONARO_HTTP_DEADLINE", kDefaultHttpDeadlineSeconds);
    downloadCeiling_ = bytesFromEnvironment("VONARO_DOWNLOAD_CEILING", kDefaultDownloadCeilingBytes);
    profilePath_ = environment("VONARO_PROFILE").value_or("");
    caFile_ = environment("VONARO_CA_FILE").value_or("");
    useSdk_ = 0;
    if (auto variant = environment("VONARO_USE_SDK")) {
        if (auto value = parseUseSdk(*variant)) useSdk_ = *value;
    }
}

namespace {
constexpr const char* kHostFlags[] = {"--server", "--resources", "--cache-dir", "--data-dir",
                                     "--font",   "--audio",     "--profile",   "--use-sdk", "--ca-file"};
}  // namespace

bool Settings::isHostFlag(const std::string& arg) {
    const std::string flag = arg.substr(0, arg.find('='));
    for (const char* name : kHostFlags)
        if (flag == name) return true;
    return false;
}

std::vector<std::string> Settings::applyArguments(int argc, const char* const* argv) {
    std::vector<std::string> rest;
    if (argc > 0) rest.emplace_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t equals = arg.find('=');
        const std::string flag = arg.substr(0, equals);
        if (!isHostFlag(arg)) {
            rest.push_back(arg);
            continue;
        }
        if (equals != std::string::npos) {
            if (!applyFlag(flag, arg.substr(equals + 1))) rest.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) {
            logWarning("Settings: flag %s needs a value", flag.c_str());
            rest.push_back(arg);
            continue;
        }
        const std::string value = argv[++i];
        if (!applyFlag(flag, value)) {
            rest.push_back(arg);
            rest.push_back(value);
        }
    }
    return rest;
}

bool Settings::applyFlag(const std::string& flag, const std::string& value) {
    if (value.empty()) {
        logWarning("Settings: flag %s needs a non-empty value", flag.c_str());
        return false;
    }
    if (flag == "--server") setServerBase(value);
    else if (flag == "--resources") setResourcesDir(value);
    else if (flag == "--cache-dir") setCacheDir(value);
    else if (flag == "--data-dir") setDataDir(value);
    else if (flag == "--font") {
        if (value.find('=') == std::string::npos || value.front() == '=') {
            logWarning("Settings: --font wants NAME=PATH, got '%s'", value.c_str());
            return false;
        }
        addFontEntry(value);
    } else if (flag == "--audio") {
        const auto kind = parseAudioBackend(value);
        if (!kind) return false;
        audioBackend_ = *kind;
    } else if (flag == "--profile") {
        profilePath_ = value;
    } else if (flag == "--ca-file") {
        caFile_ = value;
    } else if (flag == "--use-sdk") {
        const auto variant = parseUseSdk(value);
        if (!variant) return false;
        useSdk_ = *variant;
    }
    return true;
}

void Settings::addFontEntry(const std::string& entry) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == entry.size()) {
        logWarning("Settings: font entry '%s' is not NAME=PATH; ignored", entry.c_str());
        return;
    }
    setFont(entry.substr(0, equals), entry.substr(equals + 1));
}

std::optional<std::string> Settings::fontPath(const std::string& name) const {
    const auto it = fonts_.find(name);
    if (it == fonts_.end()) return std::nullopt;
    return it->second;
}

void Settings::setServerBase(const std::string& url) {
    std::string base = url;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) {
        logWarning("Settings: server base '%s' refused", url.c_str());
        return;
    }
    serverBase_ = base;
}

void Settings::setResourcesDir(const std::string& dir) {
    if (!dir.empty()) resourcesDir_ = withSlash(dir);
}

void Settings::setCacheDir(const std::string& dir) {
    if (!dir.empty()) cacheDir_ = withSlash(dir);
}

void Settings::setDataDir(const std::string& dir) {
    if (!dir.empty()) dataDir_ = withSlash(dir);
}

void Settings::setFont(const std::string& name, const std::string& path) { fonts_[name] = path; }

void Settings::setHttpConnectTimeout(double seconds) {
    if (!validSeconds(seconds)) {
        logWarning("Settings: connect time-out %g refused", seconds);
        return;
    }
    connectTimeout_ = seconds;
}

void Settings::setHttpReadTimeout(double seconds) {
    if (!validSeconds(seconds)) {
        logWarning("Settings: read time-out %g refused", seconds);
        return;
    }
    readTimeout_ = seconds;
}

void Settings::setHttpDeadline(double seconds) {
    if (!validSeconds(seconds)) {
        logWarning("Settings: HTTP deadline %g refused", seconds);
        return;
    }
    httpDeadline_ = seconds;
}

void Settings::setDownloadCeiling(long long bytes) {
    if (bytes <= 0) {
        logWarning("Settings: download ceiling %lld refused", bytes);
        return;
    }
    downloadCeiling_ = bytes;
}

void Settings::setUseSdk(int value) {
    if (value != 0 && value != 1) {
        log("Settings: panel variant %d refused (want 0 or 1)", value);
        return;
    }
    useSdk_ = value;
}

std::optional<int> Settings::parseUseSdk(const std::string& text) {
    if (text == "0") return 0;
    if (text == "1") return 1;
    log("Settings: use-sdk '%s' unknown (want 0 or 1)", text.c_str());
    return std::nullopt;
}

std::optional<AudioBackendKind> Settings::parseAudioBackend(const std::string& text) {
    if (text == "sdl") return AudioBackendKind::Sdl;
    if (text == "null") return AudioBackendKind::Null;
    logWarning("Settings: audio backend '%s' unknown (want sdl or null)", text.c_str());
    return std::nullopt;
}

}  // namespace engine

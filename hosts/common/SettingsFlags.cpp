#include "SettingsFlags.h"

#include <cstdlib>
#include <filesystem>

#include "CommandLine.h"
#include "FlagValues.h"
#include "engine/base/Log.h"
#include "engine/platform/HostProfile.h"
#include "engine/platform/HostSettings.h"
#include "engine/platform/Settings.h"
#include "play/PlayRunner.h"

namespace {

bool setServer(const std::string& url, std::string& error) {
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix(scheme);
        if (url.rfind(prefix, 0) == 0 && url.size() > prefix.size() && url[prefix.size()] != '/') {
            engine::Settings::instance().setServerBase(url);
            return true;
        }
    }
    error = "--server needs an http:// or https:// address, got \"" + url + "\"";
    return false;
}

bool setResources(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (!fs::is_directory(dir, ignored)) {
        error = "--resources: \"" + dir + "\" is not a folder";
        return false;
    }
    if (!fs::is_regular_file(fs::path(dir) / PlayRunner::kPackagedSongs, ignored)) {
        error = "--resources: \"" + dir + "\" is not a resource folder (it has no " + PlayRunner::kPackagedSongs + ")";
        return false;
    }
    engine::Settings::instance().setResourcesDir(dir);
    return true;
}

bool setFont(const std::string& entry, std::string& error) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == entry.size()) {
        error = "--font needs NAME=PATH, got \"" + entry + "\"";
        return false;
    }
    engine::Settings::instance().setFont(entry.substr(0, equals), entry.substr(equals + 1));
    return true;
}

bool setAudio(const std::string& name, std::string& error) {
    if (name == "sdl" || name == "null") {
        engine::Settings::instance().setAudioBackend(name == "sdl" ? engine::AudioBackendKind::Sdl
                                                                   : engine::AudioBackendKind::Null);
        return true;
    }
    error = "--audio needs sdl or null, got \"" + name + "\"";
    return false;
}

bool setUseSdk(const std::string& text, std::string& error) {
    if (text == "0" || text == "1") {
        engine::Settings::instance().setUseSdk(text == "1" ? 1 : 0);
        return true;
    }
    error = "--use-sdk needs 0 or 1, got \"" + text + "\"";
    return false;
}

// A volume from 0 to 1, the run's choice over the kept one.
CommandLine::Handler storeVolume(const std::string& flag, std::optional<float>& into) {
    return [flag, &into](const std::string& text, std::string& error) {
        double volume = 0;
        if (!parseSeconds(text, volume) || volume > 1) {
            error = flag + " needs a volume from 0 to 1, got \"" + text + "\"";
            return false;
        }
        into = static_cast<float>(volume);
        return true;
    };
}

bool setVerbose(const std::string&, std::string&) {
    engine::setLogDisplayLevel(engine::LogLevel::Debug);
    return true;
}

}  // namespace

namespace SettingsFlags {

void addTo(CommandLine& line) {
    auto& settings = engine::Settings::instance();
    line.add({"--server", "URL", "the game server, http:// or https:// (default " +
                                     std::string(engine::Settings::kDefaultServerBase) + ")", setServer});
    line.add({"--resources", "DIR", "the resource folder (default " + settings.resourcesDir() + ")", setResources});
    line.add({"--cache-dir", "DIR", "where downloaded resources go (default " + settings.cacheDir() + ")",
              [&settings](const std::string& dir, std::string&) { settings.setCacheDir(dir); return true; }});
    line.add({"--data-dir", "DIR", "where the player's data goes (default " + settings.dataDir() + ")",
              [&settings](const std::string& dir, std::string&) { settings.setDataDir(dir); return true; }});
    line.add({"--font", "NAME=PATH", "draw the font NAME from the file PATH", setFont, true});
    line.add({"--audio", "sdl|null", "sound through SDL, or none (null)", setAudio});
    line.add({"--profile", "FILE", "the host profile: the account that plays, its friends (default: " +
                                       std::string(engine::HostProfile::kDefaultFileName) + " in the data folder)",
              [&settings](const std::string& file, std::string&) { settings.setProfilePath(file); return true; }});
    line.add({"--ca-file", "FILE", "trust the certificate authorities of FILE (PEM) for https, not the system's",
              [&settings](const std::string& file, std::string&) { settings.setCaFile(file); return true; }});
    line.add({"--use-sdk", "0|1", "0: the game's own pause and result panels (default); 1: the host's", setUseSdk});
    auto& run = engine::HostSettings::instance().runChoices();
    line.add({"--music-volume", "V", "the music's volume for this run, 0 to 1 (default: as kept in the settings)",
              storeVolume("--music-volume", run.musicVolume)});
    line.add({"--effects-volume", "V", "the effects' volume for this run, 0 to 1 (default: as kept in the settings)",
              storeVolume("--effects-volume", run.effectsVolume)});
    line.add({"--fullscreen", "", "start in full screen (default: as kept in the settings)",
              [&run](const std::string&, std::string&) { run.fullScreen = true; return true; }});
    line.add({"--verbose", "", "also print the diagnostic lines (as " + std::string(kVerboseVariable) + "=1 does)",
              setVerbose});
}

void useInstalledResources() {
    namespace fs = std::filesystem;
    const char* chosen = std::getenv("VONARO_RESOURCES");
    if (chosen && *chosen) return;
    std::error_code failed;
    const fs::path executable = fs::read_symlink("/proc/self/exe", failed);
    if (failed) return;
    const fs::path installed = (executable.parent_path() / kInstalledResources).lexically_normal();
    if (fs::is_regular_file(installed / PlayRunner::kPackagedSongs, failed)) {
        engine::Settings::instance().setResourcesDir(installed.string());
    }
}

void setQuietLog() {
    const char* verbose = std::getenv(kVerboseVariable);
    const bool asked = verbose && *verbose && std::string(verbose) != "0";
    engine::setLogDisplayLevel(asked ? engine::LogLevel::Debug : engine::LogLevel::Info);
}

}  // namespace SettingsFlags

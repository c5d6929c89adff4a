#pragma once
// Process-wide configuration: the game server base, resource, cache and data folders, the
// font map, the audio backend, the HTTP time-outs and deadline, the download ceiling, the host profile and the panel variant. Values come from the environment
// (VONARO_*) and may be overridden by host flags or by setters (tests). Render thread only;
// code that runs elsewhere copies the values it needs before it leaves the render thread.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class AudioBackendKind { Sdl, Null };

class Settings {
public:
    static constexpr const char* kDefaultServerBase = "http://127.0.0.1:8080";
    static constexpr double kDefaultConnectTimeoutSeconds = 10.0;
    static constexpr double kDefaultReadTimeoutSeconds = 30.0;
    // Whole time an API request or a picture fetch may take, however its bytes trickle in.
    static constexpr double kDefaultHttpDeadlineSeconds = 20.0;
    // Bytes a song download may write when the server announces no length: far above any
    // real song file (a few MB).
    static constexpr long long kDefaultDownloadCeilingBytes = 64LL * 1024 * 1024;

    static Settings& instance();

    // Drops every override and reads the environment again.
    void reset();

    // Consumes the host flags this class knows (--server URL, --resources DIR, --cache-dir DIR,
    // --data-dir DIR, --font NAME=PATH, --audio sdl|null, --profile FILE, --use-sdk 0|1,
    // --ca-file FILE; also
    // written --flag=value) and returns
    // the remaining arguments in their order, the program name (argv[0]) first.
    // A flag without its value is logged and left among the remaining arguments.
    std::vector<std::string> applyArguments(int argc, const char* const* argv);
    // True for a host flag of this class ("--cache-dir" or "--cache-dir=DIR"); a host uses it
    // to tell a flag left over for a bad or missing value from an unknown argument.
    static bool isHostFlag(const std::string& arg);

    // Scheme, host and port of the game server, without a trailing "/".
    [[nodiscard]] const std::string& serverBase() const { return serverBase_; }
    // Folders, each ending with "/".
    [[nodiscard]] const std::string& resourcesDir() const { return resourcesDir_; }
    [[nodiscard]] const std::string& cacheDir() const { return cacheDir_; }
    [[nodiscard]] const std::string& dataDir() const { return dataDir_; }
    // Font name -> font file. Names not in the map are resolved by the font cache.
    [[nodiscard]] const std::map<std::string, std::string>& fonts() const { return fonts_; }
    [[nodiscard]] std::optional<std::string> fontPath(const std::string& name) const;
    [[nodiscard]] AudioBackendKind audioBackend() const { return audioBackend_; }
    [[nodiscard]] double httpConnectTimeout() const { return connectTimeout_; }
    [[nodiscard]] double httpReadTimeout() const { return readTimeout_; }
    // Total deadline of an API request or picture fetch (env VONARO_HTTP_DEADLINE).
    [[nodiscard]] double httpDeadline() const { return httpDeadline_; }
    // Most bytes a download without an announced length may bring (env VONARO_DOWNLOAD_CEILING).
    [[nodiscard]] long long downloadCeiling() const { return downloadCeiling_; }
    // The host profile file of the desktop and headless hosts (env VONARO_PROFILE); empty: the
    // data folder's default one.
    [[nodiscard]] const std::string& profilePath() const { return profilePath_; }
    // The panel variant the launch sets (env VONARO_USE_SDK): 0 the game's own pause and result
    // panels, 1 the host-driven ones.
    [[nodiscard]] int useSdk() const { return useSdk_; }
    // A file of certificate authorities (PEM) that https transfers trust instead of the
    // system's (env VONARO_CA_FILE, flag --ca-file): a private authority's, for a server whose
    // certificate it signed. Empty: the system's. Set at launch, before any transfer starts;
    // transfer threads read it.
    [[nodiscard]] const std::string& caFile() const { return caFile_; }

    void setServerBase(const std::string& url);
    void setResourcesDir(const std::string& dir);
    void setCacheDir(const std::string& dir);
    void setDataDir(const std::string& dir);
    void setFont(const std::string& name, const std::string& path);
    void setAudioBackend(AudioBackendKind kind) { audioBackend_ = kind; }
    // Seconds; values <= 0 are refused with a log line.
    void setHttpConnectTimeout(double seconds);
    void setHttpReadTimeout(double seconds);
    void setHttpDeadline(double seconds);
    // Bytes; values <= 0 are refused with a log line.
    void setDownloadCeiling(long long bytes);
    void setProfilePath(const std::string& path) { profilePath_ = path; }
    void setCaFile(const std::string& path) { caFile_ = path; }
    // 0 or 1; other values are refused with a log line.
    void setUseSdk(int value);

    // Parses "0" / "1"; logs and returns nullopt for anything else.
    static std::optional<int> parseUseSdk(const std::string& text);

    // Parses "sdl" / "null"; logs and returns nullopt for anything else.
    static std::optional<AudioBackendKind> parseAudioBackend(const std::string& text);

private:
    Settings();
    bool applyFlag(const std::string& flag, const std::string& value);
    void addFontEntry(const std::string& entry);

    std::string serverBase_;
    std::string resourcesDir_;
    std::string cacheDir_;
    std::string dataDir_;
    std::map<std::string, std::string> fonts_;
    AudioBackendKind audioBackend_ = AudioBackendKind::Sdl;
    double connectTimeout_ = kDefaultConnectTimeoutSeconds;
    double readTimeout_ = kDefaultReadTimeoutSeconds;
    double httpDeadline_ = kDefaultHttpDeadlineSeconds;
    long long downloadCeiling_ = kDefaultDownloadCeilingBytes;
    std::string profilePath_;
    std::string caFile_;
    int useSdk_ = 0;
};

}  // namespace engine

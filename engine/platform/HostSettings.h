#pragma once
// The settings the host applies for the game (full screen, the two desktop keys that touch
// at the cursor), and the command-line choices that override the player's kept settings for
// one run. The game decides the values (its settings screen, the user defaults); the host,
// through a HostWindow it attaches, applies them, so the game never includes the host's
// window library. Without an attached window (the headless host, a phone) the values are
// only held. Render thread only.

#include <optional>
#include <string>

namespace engine {

// What a host with a window applies. The host owns it and detaches it before it goes.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    virtual void applyFullScreen(bool on) = 0;
    // Two key names separated by a comma ("Z,X"); false, changing nothing, when the host
    // refuses them (not key names, keys the window keeps for itself, the same key twice).
    virtual bool applyKeys(const std::string& keys) = 0;
};

class HostSettings {
public:
    static constexpr const char* kDefaultKeys = "Z,X";

    // Choices given on the command line for this run: they win over the kept settings and are
    // not kept themselves. Volumes are in [0, 1].
    struct RunChoices {
        std::optional<float> musicVolume;
        std::optional<float> effectsVolume;
        std::optional<bool> fullScreen;
        std::optional<std::string> keys;
    };

    static HostSettings& instance();

    // Drops the window, the choices and the values (tests).
    void reset();

    [[nodiscard]] RunChoices& runChoices() { return runChoices_; }
    [[nodiscard]] const RunChoices& runChoices() const { return runChoices_; }

    // The host attaches its window before the game launches, and detaches it (the same
    // pointer) before the window goes; a detach of another window changes nothing.
    void attach(HostWindow* window);
    void detach(HostWindow* window);

    [[nodiscard]] bool fullScreen() const { return fullScreen_; }
    // Sets and applies full screen.
    void setFullScreen(bool on);
    // The host changed full screen itself (its own key): the value follows, nothing is applied.
    void noteFullScreen(bool on) { fullScreen_ = on; }

    [[nodiscard]] const std::string& keys() const { return keys_; }
    // Sets and applies the keys; false, keeping the old ones, when the window refuses them.
    bool setKeys(const std::string& keys);

private:
    HostSettings() = default;

    HostWindow* window_ = nullptr;
    RunChoices runChoices_;
    bool fullScreen_ = false;
    std::string keys_ = kDefaultKeys;
};

}  // namespace engine

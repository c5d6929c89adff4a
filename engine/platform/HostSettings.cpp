#include "engine/platform/HostSettings.h"

namespace engine {

HostSettings& HostSettings::instance() {
    static HostSettings settings;
    return settings;
}

void HostSettings::reset() {
    window_ = nullptr;
    runChoices_ = {};
    fullScreen_ = false;
    keys_ = kDefaultKeys;
}

void HostSettings::attach(HostWindow* window) { window_ = window; }

void HostSettings::detach(HostWindow* window) {
    if (window_ == window) window_ = nullptr;
}

void HostSettings::setFullScreen(bool on) {
    fullScreen_ = on;
    if (window_) window_->applyFullScreen(on);
}

bool HostSettings::setKeys(const std::string& keys) {
    if (window_ && !window_->applyKeys(keys)) return false;
    keys_ = keys;
    return true;
}

}  // namespace engine

#include "engine/director/ProfileHostBridge.h"

#include <optional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"

namespace engine {
namespace {

// The data folder's profile; a missing one is created with a new account. When it cannot be
// written the new profile still serves this run (and a new one is made next time).
std::optional<HostProfile> defaultProfile(std::string& error) {
    const FileUtils& files = FileUtils::instance();
    const std::string folder = Settings::instance().dataDir();
    const std::string path = folder + HostProfile::kDefaultFileName;
    if (files.isFileExist(path)) return HostProfile::load(path, error);
    HostProfile profile = HostProfile::makeDefault();
    const std::string text = profile.toText();
    if (files.createDirectories(folder) && files.writeFileAtomically(path, text.data(), text.size()))
        log("host profile: created %s for account %d; the nickname can be changed there", path.c_str(), profile.uid);
    else
        log("host profile: cannot write %s; account %d lasts for this run only", path.c_str(), profile.uid);
    return profile;
}

}  // namespace

ProfileHostBridge::ProfileHostBridge(HostProfile profile, TakeOver takeOver)
    : profile_(std::move(profile)), takeOver_(std::move(takeOver)) {}

bool ProfileHostBridge::installFromSettings(std::string& error, TakeOver takeOver) {
    const std::string& named = Settings::instance().profilePath();
    std::optional<HostProfile> profile = named.empty() ? defaultProfile(error) : HostProfile::load(named, error);
    if (!profile) return false;
    log("host profile: account %d \"%s\"", profile->uid, profile->nickname.c_str());
    install(std::make_unique<ProfileHostBridge>(std::move(*profile), std::move(takeOver)));
    return true;
}

bool ProfileHostBridge::isConnected() {
    return profile_.connectAfterSeconds && Director::getInstance()->getTotalTime() >= *profile_.connectAfterSeconds;
}

int ProfileHostBridge::sendFriendRequest(const std::string& id) {
    log("host: friend request to %s answers %d", id.c_str(), profile_.friendRequestStatus);
    return profile_.friendRequestStatus;
}

int ProfileHostBridge::sendInvitation(const std::string& id) {
    log("host: invitation of %s answers %d", id.c_str(), profile_.invitationStatus);
    return profile_.invitationStatus;
}

void ProfileHostBridge::gameFinished(const GameResults& r) {
    log("host: game finished: score=%d max_combo=%d misses=%d medals=%d,%d,%d", r[0], r[1], r[2], r[3], r[4], r[5]);
    handOver();
}

void ProfileHostBridge::pausedGameLeft() {
    log("host: paused game left");
    handOver();
}

void ProfileHostBridge::handOver() {
    if (takeOver_) takeOver_();
}

}  // namespace engine

#include "app/StateDump.h"

#include <utility>

#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SceneDump.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "ground/AudioOffset.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/MusicLock.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/UserInfo.h"
#include "play/GameScene.h"
#include "screens/CalibrationScene.h"
#include "screens/PlayerSettings.h"
#include "screens/RankListScene.h"

namespace {

void writeTable(engine::JsonWriter& json, const StringTable& table) {
    json.beginArray();
    for (const auto& row : table) json.value(row);
    json.endArray();
}

void writeTables(engine::JsonWriter& json) {
    const std::pair<const char*, const StringTable*> tables[] = {
        {"GlobalData::zh_cn", &GlobalData::zh_cn},
        {"UserInfo::userInfo", &UserInfo::userInfo},
        {"MyHttpUtils::todayDatas", &MyHttpUtils::todayDatas},
        {"MyHttpUtils::totalDatas", &MyHttpUtils::totalDatas},
        {"MyHttpUtils::songDatas", &MyHttpUtils::songDatas},
        {"MyHttpUtils::friendListDatas", &MyHttpUtils::friendListDatas},
        {"MyHttpUtils::friendRecommandDatas", &MyHttpUtils::friendRecommandDatas},
        {"MyHttpUtils::userSongDatas", &MyHttpUtils::userSongDatas},
        {"MyHttpUtils::friendInfoDatas", &MyHttpUtils::friendInfoDatas},
        {"RankListScene::todayDatas", &RankListScene::todayDatas},
        {"RankListScene::totalDatas", &RankListScene::totalDatas},
    };
    json.key("tables").beginObject();
    for (const auto& [name, table] : tables) {
        json.key(name);
        writeTable(json, *table);
    }
    json.endObject();
}

// The player's settings as applied now, and the calibration's taps while it runs.
void writeSettings(engine::JsonWriter& json) {
    json.key("PlayerSettings::musicVolume").value(PlayerSettings::musicVolume());
    json.key("PlayerSettings::effectsVolume").value(PlayerSettings::effectsVolume());
    json.key("PlayerSettings::offsetMs").value(PlayerSettings::offsetMs());
    json.key("PlayerSettings::fullScreen").value(PlayerSettings::fullScreen());
    json.key("PlayerSettings::keys").value(PlayerSettings::keys());
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return;
    const auto* calibration = dynamic_cast<const CalibrationScene*>(scene->getChildren().front().get());
    if (!calibration) return;
    json.key("CalibrationScene::taps").value(static_cast<int>(calibration->estimate().taps()));
    const auto estimate = calibration->estimate().estimate();
    if (estimate) {
        json.key("CalibrationScene::proposedOffsetMs").value(*calibration->proposedOffsetMs());
        json.key("CalibrationScene::spreadMs").value(static_cast<float>(estimate->spreadMs));
    } else {
        json.key("CalibrationScene::proposedOffsetMs").null();
        json.key("CalibrationScene::spreadMs").null();
    }
}

void writeValues(engine::JsonWriter& json) {
    json.key("values").beginObject();
    json.key("GlobalData::emptyStr").value(GlobalData::emptyStr);
    json.key("GlobalData::useSDK").value(GlobalData::useSDK);
    json.key("MyHttpUtils::s_pIsThreadEnd").value(MyHttpUtils::s_pIsThreadEnd);
    json.key("NetDatas::retValue").value(NetDatas::retValue.load());
    json.key("NetDatas::currState").value(NetDatas::currState.load());
    json.key("NetDatas::cancleFlag").value(NetDatas::cancleFlag.load());
    writeSettings(json);
    json.endObject();
}

const GameScene* playScreen(const engine::Scene* scene) {
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (const auto* screen = dynamic_cast<const GameScene*>(child.get())) return screen;
    return nullptr;
}

void writeOptional(engine::JsonWriter& json, const char* key, std::optional<double> value) {
    json.key(key);
    if (value) json.value(static_cast<float>(*value));
    else json.null();
}

// The play screen's timing: the song's time, the music clock it follows and the offset.
void writePlay(engine::JsonWriter& json, const engine::Scene* scene) {
    json.key("play");
    const GameScene* screen = playScreen(scene);
    if (!screen) {
        json.null();
        return;
    }
    const MusicLock& lock = MusicLock::instance();
    auto& audio = engine::AudioEngine::instance();
    const double position = audio.getBackgroundMusicPosition();
    json.beginObject();
    json.key("songTime").value(screen->getSongTime());
    json.key("playing").value(screen->isPlaying());
    json.key("locked").value(lock.locked());
    writeOptional(json, "musicClock", lock.lastMusicSeconds());
    writeOptional(json, "musicPosition", position >= 0 ? std::optional<double>(position) : std::nullopt);
    json.key("offsetMs").value(lock.locked() ? lock.offsetMs() : AudioOffset::current());
    json.endObject();
}

}  // namespace

std::string StateDump::toJson(double seconds) {
    engine::Director* director = engine::Director::getInstance();
    engine::JsonWriter json;
    json.beginObject();
    json.key("time").value(static_cast<float>(seconds));
    json.key("screen").value(GameApp::runningSceneId());
    json.key("scene");
    if (const engine::Scene* scene = director->getRunningScene()) {
        engine::SceneDump::Options options;
        options.pictureRoot = engine::Settings::instance().resourcesDir();
        options.touches = director->getTouchDispatcher();
        engine::SceneDump::write(json, *scene, options);
    } else {
        json.null();
    }
    writePlay(json, director->getRunningScene());
    writeTables(json);
    writeValues(json);
    json.endObject();
    return json.str();
}

bool StateDump::writeFile(const std::string& path, double seconds) {
    const std::string text = toJson(seconds);
    if (engine::FileUtils::instance().writeFileAtomically(path, text.data(), text.size())) return true;
    engine::log("StateDump: cannot write \"%s\"", path.c_str());
    return false;
}

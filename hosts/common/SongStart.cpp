#include "SongStart.h"

#include "engine/platform/Settings.h"
#include "play/PlayRunner.h"
#include "screens/MainMenuScene.h"

SongStart::SongStart(std::optional<std::string> dataFile)
    : dataFile_(std::move(dataFile)),
      waitForPlayer_(engine::Settings::instance().serverBase() != engine::Settings::kDefaultServerBase) {}

bool SongStart::enterWhenDue(std::string& refusal) {
    if (!dataFile_ || tried_ || (waitForPlayer_ && !MainMenuScene::isPlayerRegistered())) return true;
    tried_ = true;
    return PlayRunner::enterPackagedSong(*dataFile_, refusal);
}

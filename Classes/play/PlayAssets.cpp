#include "play/PlayAssets.h"

#include <string_view>

#include "engine/nodes/AssetPreloader.h"
#include "ground/GlobalData.h"
#include "notes/NotePictures.h"
#include "notes/Spiner.h"
#include "play/Combo.h"
#include "play/PlayDisplay.h"

namespace {

// The screen's timer that loads one piece a frame.
constexpr const char* kLoadTimer = "PlayAssets.load";

// The pause panels' pictures, as PauseMenu and PauseMenuSDK build them.
constexpr const char* kPausePictures[] = {"bg_pause.png", "btn_pause_back.png", "btn_pause_restart.png",
                                          "btn_pause_to_choose_song.png", "btn_pause_to_main.png"};
// The result panels' pictures, as ResultPanel and ResultPanelSDK build them.
constexpr const char* kResultPictures[] = {
    "bg_result.png",      "bg_result_fail.png", "title_result_win.png", "title_result_fail.png",  "result_numbers.png",
    "result_score.png",   "result_combo.png",     "result_turnover.png",    "result_medal.png",
    "medal_scores.png",   "medal_combos.png",     "medal_hits.png",         "btn_to_choose_song.png",
    "btn_restart.png",    "btn_to_main.png",
};

constexpr std::string_view kParticleSuffix = ".plist";

bool isParticleDefinition(std::string_view file) {
    return file.size() > kParticleSuffix.size() && file.substr(file.size() - kParticleSuffix.size()) == kParticleSuffix;
}

std::vector<std::string> collectFiles() {
    std::vector<std::string> files(std::begin(countDowns), std::end(countDowns));
    files.insert(files.end(), NOTE_BUBBLE_PICTURES.begin(), NOTE_BUBBLE_PICTURES.end());
    files.insert(files.end(), NOTE_BALL_PICTURES.begin(), NOTE_BALL_PICTURES.end());
    files.insert(files.end(), NOTE_LINE_PICTURES.begin(), NOTE_LINE_PICTURES.end());
    files.insert(files.end(), {NOTE_NUMBER_PICTURE, NOTE_CIRCLE_PICTURE, NOTE_MISS_PICTURE, NOTE_ERROR_PICTURE,
                               NOTE_SPARK_PICTURE, NOTE_RING_EFFECT});
    files.insert(files.end(), Spiner::kPictures.begin(), Spiner::kPictures.end());
    for (int digit = 0; digit <= 9; ++digit) files.push_back(Combo::digitPicture(digit));
    files.emplace_back(Combo::kSignPicture);
    files.insert(files.end(), std::begin(kPausePictures), std::end(kPausePictures));
    files.insert(files.end(), std::begin(kResultPictures), std::end(kResultPictures));
    return files;
}

bool isPicture(std::string_view file) { return !isParticleDefinition(file); }

}  // namespace

const std::vector<std::string>& PlayAssets::files() {
    static const std::vector<std::string> files = collectFiles();
    return files;
}

void PlayAssets::prepareBuilt(const engine::Node& screen) {
    engine::AssetPreloader::visiblePictures(screen);
    // Built hidden but shown within the first second or on pause; the mask is a full-screen
    // picture, too long to decode inside a frame.
    engine::AssetPreloader hidden;
    for (const char* picture : PlayDisplay::kRingPictures) hidden.addPicture(picture);
    hidden.addPicture(PlayDisplay::kMaskPicture);
    hidden.finish();
}

void PlayAssets::start(engine::Node& screen) {
    prepareBuilt(screen);
    preloader_.clear();
    for (const std::string& file : files()) {
        if (isPicture(file)) preloader_.addPicture(file);
        else preloader_.addParticleDefinition(file);
    }
    screen.schedule(kLoadTimer, [this, &screen](float) {
        if (!preloader_.step()) screen.unschedule(kLoadTimer);
    }, 0.f);
}

void PlayAssets::finish(engine::Node& screen) {
    screen.unschedule(kLoadTimer);
    preloader_.finish();
}

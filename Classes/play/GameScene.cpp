#include "play/GameScene.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Settings.h"
#include "ground/AudioOffset.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/MusicLock.h"
#include "ground/SceneId.h"
#include "ground/ScreenMetrics.h"
#include "net/MyHttpUtils.h"
#include "net/RequestCatalog.h"
#include "net/SongRow.h"
#include "net/UserInfo.h"
#include "notes/BubbleBase.h"
#include "notes/Spiner.h"
#include "play/BloodBar.h"
#include "play/GradeRequest.h"
#include "play/SongFiles.h"
#include "ui/Loading.h"

StringTable GameScene::songData;
GameDataTable GameScene::datas;
std::string GameScene::musicPath;
std::string GameScene::dataPath;
std::optional<PlayResult> GameScene::lastResult_;
std::string GameScene::lastRefusal_;
std::optional<Replay> GameScene::lastReplay_;
Sha256::Digest GameScene::dataHash{};

namespace {

constexpr int kSceneZ = 100;
constexpr float kLoopInterval = 1.f / 60;

engine::Vec2 screenCentre() { return {SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2}; }

}  // namespace

engine::RefPtr<engine::Scene> GameScene::refuseSong(const std::string& reason) {
    lastRefusal_ = reason;
    engine::log("GameScene: song refused, back to the song chooser: %s", reason.c_str());
    GameApp::ChangeScene(SceneId::kChooseSong, StringTable());
    return nullptr;
}

// --- entry and creation -------------------------------------------------------------------

engine::RefPtr<engine::Scene> GameScene::scene(const StringTable& rows) {
    lastRefusal_.clear();
    auto scene = engine::Scene::create();
    if (!scene) return nullptr;
    std::string refusal;
    const auto files = SongFiles::locate(rows, engine::Settings::instance().cacheDir(), refusal);
    if (!files) return refuseSong(refusal);
    musicPath = files->musicPath;
    dataPath = files->dataPath;
    songData = rows;

    auto layer = GameScene::create();
    if (!layer)
        return refuseSong(lastRefusal_.empty() ? "the play screen could not be built for \"" + dataPath + "\""
                                               : lastRefusal_);
    scene->addChild(layer, kSceneZ);
    return scene;
}

engine::RefPtr<GameScene> GameScene::create() {
    auto layer = engine::makeRef<GameScene>();
    return layer->init() ? layer : nullptr;
}

GameScene::GameScene() = default;
GameScene::~GameScene() = default;

bool GameScene::init() {
    // A ranked game restarted before its grade went plays its ticket's seed again.
    if (const auto& held = rankedTicket.held()) Replay::setRandomGeneratorState(held->seed);
    // Taken before anything draws from the generator: placement does.
    const auto randomState = Replay::randomGeneratorState();
    if (!BaseLayer::init()) return false;
    if (!loadGameData(dataPath)) return false;
    backMenu->setVisible(false);
    background->setVisible(false);
    bottomBackground->setVisible(false);

    initDatas();
    genBubbleTime();

    setKeypadEnabled(true);
    maskSprite->setVisible(false);
    if (!buildFurniture()) return false;
    recording.begin(*this, songData.empty() ? std::vector<std::string>{} : songData[0], dataHash, randomState);
    assets.start(*this);  // what the first frame shows is ready now; the rest comes one file a frame
    schedule(&GameScene::countDown, 1.0f);
    return true;
}

void GameScene::onEnter() {
    BaseLayer::onEnter();
    recording.observe(*this);
    requestTicket();
}

void GameScene::requestTicket() {
    if (rankedTicket.ask(UserInfo::gameId(), isWatching(), GlobalData::useSDK, songData)) sendRequest();
}

void GameScene::onExit() {
    recording.forget(*this);
    BaseLayer::onExit();
}

void GameScene::cleanup() {
    display.detach();
    BaseLayer::cleanup();
}

bool GameScene::loadGameData(const std::string& path) {
    datas.clear();
    if (!GameData::readFile(path, datas, lastRefusal_)) return false;
    dataHash = PlayRecording::hashFile(path);  // the bytes just read and checked, for the replay
    return true;
}

void GameScene::resetPlayValues() {
    countDownSteps.reset();
    liveNotes.clear();
    spawner.reset();
    loop.reset();
    spinner = nullptr;
    gate.reset();
    waitingForSongs = false;
    pause.clear();
    timing.clear();
}

void GameScene::initDatas() {
    resetPlayValues();
    rules = GameRules::fromTable(datas);
    board.reset(rules);
    clock.reset(datas, rules);
    winSize = engine::Director::getInstance()->getWinSize();
    auto& audio = engine::AudioEngine::instance();
    audio.preloadBackgroundMusic(musicPath);
    audio.preloadEffect(audios[1]);
}

void GameScene::initSpanData(int index) { clock.enterSection(index); }

void GameScene::genBubbleTime() { clock.setTimeline(Timeline::build(datas, clock.getLeadTime())); }

bool GameScene::buildFurniture() {
    PlayDisplay::Callbacks callbacks;
    callbacks.menu = [this](engine::Ref* sender) { menuCloseCallback(sender); };
    callbacks.healthEmpty = [this] { bloodEmptyCallback(); };
    callbacks.countDownEnd = [this] { countDownEnd(); };
    if (!display.build(*this, rules, std::move(callbacks))) return false;
    placement = NotePlacement(display.getNoteSize(), winSize);
    for (const engine::Rect& fixed : display.getFixedRects()) placement.occupy(fixed);
    return true;
}

// --- count-down and play loop ---------------------------------------------------------------

void GameScene::countDown(float dt) {
    // The last picture waits for a ranked game's seed before the first note.
    const CountDown::Tick tick = countDownSteps.tick(gate.isPaused(), rankedTicket.waiting());
    if (tick.next == CountDown::Next::Show) display.showCountDown(tick.step, countDowns[tick.step], dt);
    if (tick.next == CountDown::Next::Start) startPlaying();
}

void GameScene::startPlaying() {
    unschedule(&GameScene::countDown);
    assets.finish(*this);  // whatever the count-down frames did not reach, before the first note
    engine::AudioEngine::instance().playBackgroundMusic(musicPath, true);
    // A watched replay runs its recorded steps: only a game being played follows the music.
    if (!isWatching()) MusicLock::instance().start(AudioOffset::current());
    // With sub-steps the loop runs in every one, so each event is taken when it is due.
    const bool subSteps = engine::Director::getInstance()->getSubStepSeconds() > 0;
    schedule(&GameScene::GameLogic2, subSteps ? 0.f : kLoopInterval);
    // Sub-steps in which the loop has nothing due may be merged into one update.
    getScheduler()->setWakeUp(this, selectorKey(&GameScene::GameLogic2),
                              [this] { return loop.secondsToNextDue(gate.isPaused()); });
}

void GameScene::countDownEnd() { display.endCountDown(); }

void GameScene::GameLogic2(float dt) {
    if (gate.isPaused()) return;
    const PlayLoop::Step step = loop.step(dt);
    if (step.due == PlayLoop::Due::GameEnd) {
        stopGame();
        engine::log("stopgame");
        schedule(&GameScene::gameOverCycle, 1.0f);
        return;
    }
    if (step.musicOver) engine::AudioEngine::instance().stopBackgroundMusic();
    const int bubbleKind = board.getDoubleScoreMode();
    switch (step.due) {
    case PlayLoop::Due::SectionChange:
        if (step.scoresSpinner && spinner) {
            awardSpinner(spinner->getTurns());
            spinner->removeFromParent(true);
            spinner = nullptr;
        }
        initSpanData(step.nextSection);
        break;
    case PlayLoop::Due::KeyNote: startSection(); break;
    case PlayLoop::Due::Note: maker.addNote(*this, true, true, bubbleKind); break;
    case PlayLoop::Due::Group: maker.addGroup(*this, step.groupSize, bubbleKind); break;
    case PlayLoop::Due::Spinner: addSpiner(step.spinnerSeconds); break;
    default: break;
    }
}

void GameScene::startSection() {
    const int colour = spawner.nextSectionColour();
    auto key = getBubble(NoteKind::KEY_NOTE, colour, board.getDoubleScoreMode(), false, 1);
    if (!key) return;  // no free place: the event is dropped
    spawner.startSection(colour);
    clock.markSectionStarted();
    addChild(key, 0);
}

engine::RefPtr<BubbleBase> GameScene::getBubble(NoteKind kind, int colour, int bubbleKind, bool animateLine, int number) {
    return maker.make(kind, colour, bubbleKind, animateLine, number);
}

void GameScene::addSpiner(int seconds) {
    if (spinner) {
        engine::log("GameScene: a new spinner replaces the one still on the screen");
        spinner->removeFromParent(true);
    }
    // The whole section: the spinner itself limits only the digit it shows.
    spinner = Spiner::create(std::max(seconds, 0));
    if (!spinner) return;
    addChild(spinner, 0);
    spinner->setPosition(screenCentre());
}

void GameScene::stopGame() {
    unschedule(&GameScene::GameLogic2);
    MusicLock::instance().stop();
    clock.stop();
    if (spinner) spinner->unscheduleAllSelectors();
    auto& audio = engine::AudioEngine::instance();
    audio.stopBackgroundMusic();
    audio.stopAllEffects();
}

void GameScene::gameOverCycle(float) {
    if (!loop.resultDue()) return;
    unschedule(&GameScene::gameOverCycle);
    showResult(true);
}

void GameScene::removeAllBubbles() {
    for (const auto& note : liveNotes) note->setVisible(false);
}

bool GameScene::isPlaying() const { return isScheduled(&GameScene::GameLogic2); }

// --- reports from the notes -----------------------------------------------------------------

void GameScene::playEffectSound() { engine::AudioEngine::instance().playEffect(audios[1]); }

bool GameScene::isHitOrderError(int id) { return board.isHitOrderError(id); }

void GameScene::countCallback(int, HitResult result, float ratio) {
    if (!(getBloodBar()->getHealth() > 0)) return;
    spawner.noteReported();
    board.report(result, ratio);
}

void GameScene::bubbleDismissCallback(BubbleBase* const* notes, int noteCount, const engine::Rect* rects, int rectCount,
                                      DismissKind) {
    maker.release(notes, noteCount, rects, rectCount);
}

// --- scoring, combo and health --------------------------------------------------------------

void GameScene::hitCallback(int, float ratio) { board.hit(ratio); }

void GameScene::missCallback() { board.miss(); }

void GameScene::addComboScore() { board.addComboScore(); }

void GameScene::awardSpinner(float turns) { board.awardSpinner(turns); }

void GameScene::changeHealth(float delta) {
    if (BloodBar* bar = getBloodBar()) bar->setBloodDelta(delta);
}

void GameScene::setScore(float value) { display.showScore(value); }

void GameScene::showCombo(bool onHit) {
    if (ScoreBoard::showsCombo(onHit, board.getCombo())) display.showCombo(board.getCombo());
}

void GameScene::bloodEmptyCallback() {
    loop.end();
    // The notes still unjudged never count: liveNoteCount holds exactly those (a slider's
    // bubbles one each, the note whose report emptied the health no longer among them).
    spawner.dropUnjudged();
    removeAllBubbles();
    // The song's end may already wait for the last reports; the failed result ends it here.
    unschedule(&GameScene::gameOverCycle);
    showResult(false);
    stopGame();
}

int GameScene::getLevel(float value, int record) const {
    return ScoreBoard::getLevel(value, GameRules::thresholdsOf(datas, record));
}

ResultRecord GameScene::computeResult() { return board.computeResult(spawner.getNoteIdCounter()); }

void GameScene::showResult(bool win) {
    gate.showResult();
    PlayResult result{computeResult(), win, spawner.getNoteIdCounter()};
    lastResult_ = result;
    const std::optional<Replay> replay = recording.finish(!isWatching());
    if (replay) lastReplay_ = replay;
    engine::log("GameScene: result %s", result.describe().c_str());
    // The timing page only where touches are handled at their own time (sub-steps): in
    // one-update frames a hit's timing is only as fine as a frame.
    const bool timed = engine::Director::getInstance()->getSubStepSeconds() > 0;
    display.showResult(result.record, win, timed ? &timing : nullptr, AudioOffset::current());
    if (GlobalData::useSDK == 0 && !isWatching()) saveGrade(result.record, replay ? &*replay : nullptr);
}

void GameScene::saveGrade(const ResultRecord& record, const Replay* replay) {
    const std::string songId = songData.empty() || songData[0].empty() ? std::string() : songData[0][SongRow::kId];
    RequestCatalog::prepareSaveGrade(
        GradeRequest::of(UserInfo::gameId(), songId, record, rankedTicket.spend(), replay));
    sendRequest();
}

// --- pause and result panels ----------------------------------------------------------------

void GameScene::pauseGame() {
    gate.setPaused(true);
    pause.pause(spinner != nullptr);
    if (engine::Sprite* mask = display.getPauseMask()) mask->setVisible(true);
}

void GameScene::resumeGame() {
    gate.setPaused(false);
    pause.resume();
    if (engine::Sprite* mask = display.getPauseMask()) mask->setVisible(false);
}

void GameScene::setPauseAllowed(bool allowed) { gate.setAllowed(allowed); }

void GameScene::menuCloseCallback(engine::Ref*) {
    GameApp::playButtonEffect();
    if (!gate.menuOpens()) return;
    pauseGame();
    display.showPausePanel();
}

void GameScene::keyBackClicked() {
    if (!gate.backOpens()) return;
    pauseGame();
    display.showPausePanel();
}

void GameScene::restartGame() {
    removeAllChildren(true);
    stopGame();
    unschedule(&GameScene::countDown);
    unschedule(&GameScene::gameOverCycle);
    if (init()) {
        requestTicket();
        return;
    }
    engine::log("GameScene: the song cannot be restarted, back to the song chooser");
    GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
}

void GameScene::clearScreen() {
    unscheduleAllSelectors();
    resumeGame();
    stopGame();
    removeAllChildren(true);
}

void GameScene::exitToChooseSong() {
    if (loading) loading->show();
    MyHttpUtils::songDatas.clear();
    RequestCatalog::prepareUserSongs(UserInfo::gameId());
    sendRequest();
    waitingForSongs = true;
}

void GameScene::refreshCallback() {
    if (rankedTicket.waiting()) {
        rankedTicket.takeAnswer(recording.recorder());
        return;
    }
    if (!waitingForSongs) return;  // the grade's answer: nothing to do
    if (loading) loading->hide();
    waitingForSongs = false;
    GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
}

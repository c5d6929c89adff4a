#include "play/GameScene.h"

#include <algorithm>
#include <cstdio>

#include "app/GameApp.h"
#include "app/GlobalData.h"
#include "app/SceneId.h"
#include "app/ScreenMetrics.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeActions.h"
#include "engine/actions/RotateActions.h"
#include "engine/actions/ScaleActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "notes/BubbleBase.h"
#include "notes/KeyBubble.h"
#include "notes/SingleBubble.h"
#include "notes/SliderBubble.h"
#include "notes/Spiner.h"
#include "play/BloodBar.h"
#include "play/Combo.h"

StringTable GameScene::songData;
GameDataTable GameScene::datas;
std::string GameScene::musicPath;
std::string GameScene::dataPath;
std::optional<GameScene::PlayResult> GameScene::lastResult_;

namespace {

// Song row fields read here (the row's full layout belongs to the song tables).
constexpr size_t kSongRowFields = 12;
constexpr size_t kMusicField = 2;
constexpr size_t kDataField = 3;
constexpr size_t kKindField = 11;
constexpr const char* kPackagedKind = "5";
// Packaged songs' files live in this folder of the resources.
constexpr const char* kPackagedFolder = "songs/";

constexpr int kSceneZ = 100;
constexpr float kPanelScale = 0.83f;
constexpr float kMenuButtonScale = 0.7f;
constexpr int kMenuItemZ = 600;
constexpr int kPauseMaskZ = 5;
constexpr int kPlayBackgroundZ = -100;
constexpr int kComboZ = 100;
constexpr engine::Vec2 kComboPosition{730, 400};
constexpr float kComboHold = 0.5f;
constexpr float kComboFade = 1.f;
constexpr float kRingScale = 0.35f;
constexpr int kCountDownSteps = 4;
constexpr float kLoopInterval = 1.f / 60;
constexpr float kSpinnerHealthPerTurn = 15;
constexpr int kSpinnerComboCap = 5;
constexpr int kMaxLiveNotes = 3;
constexpr int kMaxSpinnerSeconds = 9;  // the spinner's count-down shows one digit
// Score-label atlas: glyphs "0123456789", 21 x 24 points each.
constexpr int kScoreGlyphWidth = 21;
constexpr int kScoreGlyphHeight = 24;

engine::Vec2 screenCentre() { return {SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2}; }

// Logs why the song cannot be played and goes back to the song chooser.
engine::RefPtr<engine::Scene> refuseSong(const std::string& reason) {
    engine::log("GameScene: song refused, back to the song chooser: %s", reason.c_str());
    GameApp::ChangeScene(SceneId::kChooseSong, StringTable());
    return nullptr;
}

// A ratio of two figures; 0 when there is nothing to measure against.
float ratioOf(double part, double whole) { return whole > 0 ? static_cast<float>(part / whole) : 0.f; }

}  // namespace

// --- entry and creation -------------------------------------------------------------------

engine::RefPtr<engine::Scene> GameScene::scene(const StringTable& rows) {
    auto scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (rows.empty() || rows[0].size() < kSongRowFields)
        return refuseSong("the song row has " + std::to_string(rows.empty() ? 0 : rows[0].size()) +
                          " fields, needs " + std::to_string(kSongRowFields));
    const auto& row = rows[0];
    for (size_t field : {kMusicField, kDataField})
        if (!engine::FileUtils::isSafeFileName(row[field])) return refuseSong("unsafe file name \"" + row[field] + "\"");

    const std::string folder = row[kKindField] == kPackagedKind ? kPackagedFolder : engine::Settings::instance().cacheDir();
    musicPath = folder + row[kMusicField];
    dataPath = folder + row[kDataField];
    songData = rows;

    auto layer = GameScene::create();
    if (!layer) return refuseSong("the play screen could not be built for \"" + dataPath + "\"");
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
    schedule(&GameScene::countDown, 1.0f);
    return true;
}

bool GameScene::loadGameData(const std::string& path) {
    datas.clear();
    auto bytes = engine::FileUtils::instance().getFileData(path);
    if (!bytes) {
        engine::log("GameScene: game data file \"%s\" cannot be read", path.c_str());
        return false;
    }
    GameDataTable table = GameData::parse(std::string(bytes->begin(), bytes->end()));
    std::string reason;
    if (!GameData::validate(table, reason)) {
        engine::log("GameScene: game data file \"%s\" is malformed: %s", path.c_str(), reason.c_str());
        return false;
    }
    datas = std::move(table);
    return true;
}

void GameScene::resetPlayValues() {
    timeline.clear();
    songTime = 0;
    countDownStep = 0;
    liveNotes.clear();
    liveNoteCount = 0;
    noteIdCounter = 0;
    noteNumber = 1;
    colourGroup = 0;
    doubleScoreMode = 0;
    doubleScoreTime = 0;
    spinner = nullptr;
    gameOver = false;
    paused = false;
    pauseAllowed = true;
    score = 0;
    combo = maxCombo = hits = misses = orderErrors = highestHitId = 0;
}

void GameScene::initDatas() {
    resetPlayValues();
    const auto& health = datas[0];
    const auto& rules = datas[4];
    healthPerHit = health[2];
    healthPerOrderError = health[3];
    healthPerMiss = health[4];
    tailTime = rules[0];
    scorePerHit = GameData::truncate(rules[1]);
    comboBonus = GameData::truncate(rules[2]);
    doubleScoreDuration = rules[3];
    musicEndTime = rules[4];
    sectionCount = GameData::truncate(rules[5]);
    sectionIndex = GameData::kFirstSection;
    initSpanData(sectionIndex);
    winSize = engine::Director::getInstance()->getWinSize();
    auto& audio = engine::AudioEngine::instance();
    audio.preloadBackgroundMusic(musicPath);
    audio.preloadEffect(audios[1]);
}

void GameScene::initSpanData(int index) {
    sectionStarted = false;
    sectionEnd = GameData::at(datas, index, 1);
    sectionSpan = GameData::truncate(GameData::at(datas, index, 2));
    sectionBeats = GameData::truncate(GameData::at(datas, index, 3));
    sectionKind = GameData::truncate(GameData::at(datas, index, 4));
    sectionGroup = GameData::truncate(GameData::at(datas, index, 5));
}

void GameScene::genBubbleTime() { timeline = Timeline::build(datas, leadTime); }

bool GameScene::buildFurniture() {
    pauseMask = engine::Sprite::create("mengban.png");
    auto menuPicture = engine::Sprite::create("menu.png");
    auto menuPressed = engine::Sprite::create("menu.png");
    bloodBar = BloodBar::create(datas[0][0], datas[0][1]);
    auto scorePanel = engine::Sprite::create("score_bg.png");
    scoreLabel = engine::LabelAtlas::create("0", "score_numbers.png", kScoreGlyphWidth, kScoreGlyphHeight, '0');
    auto back = engine::Sprite::create("bg_blue.png");
    auto note = engine::Sprite::create("bubble.png");
    if (!pauseMask || !menuPicture || !menuPressed || !bloodBar || !scorePanel || !scoreLabel || !back || !note) {
        engine::log("GameScene: a picture of the play screen is missing");
        return false;
    }

    pauseMask->setPosition(screenCentre());
    pauseMask->setVisible(false);
    addChild(pauseMask, kPauseMaskZ);

    auto menuItem = engine::MenuItemSprite::create(menuPicture, menuPressed,
                                                   [this](engine::Ref* sender) { menuCloseCallback(sender); });
    const engine::Size menuSize = menuPicture->getContentSize();
    menuItem->setScale(kMenuButtonScale);
    menuItem->setTag(kMenuButtonTag);
    menuItem->setPosition(SCREEN_WIDTH - menuSize.width * kMenuButtonScale / 2,
                          SCREEN_HEIGHT - menuSize.height * kMenuButtonScale / 2);
    auto menu = engine::Menu::create();
    menu->addChild(menuItem, kMenuItemZ, kMenuButtonTag);
    menu->setPosition(0, 0);
    addChild(menu);

    bloodBar->setEmptyCallback([this] { bloodEmptyCallback(); });
    const engine::Size barSize = bloodBar->getBackgroundSize();
    bloodBar->setPosition(barSize.width * 0.5f * kPanelScale, barSize.height * 0.5f * kPanelScale);
    addChild(bloodBar);

    const engine::Size panelSize = scorePanel->getContentSize();
    scorePanel->setScale(kPanelScale);
    scorePanel->setPosition(panelSize.width * kPanelScale * 0.5f,
                            barSize.height * kPanelScale + panelSize.height * kPanelScale * 0.5f);
    scoreLabel->setAnchorPoint({0, 0.5f});
    scoreLabel->setPosition(80, panelSize.height * 0.5f + 10);
    scorePanel->addChild(scoreLabel);
    addChild(scorePanel);

    back->setPosition(screenCentre());
    addChild(back, kPlayBackgroundZ);

    placement = NotePlacement(note->getContentSize(), winSize);
    placement.occupy({SCREEN_WIDTH - kMenuButtonScale * menuSize.width, SCREEN_HEIGHT - kMenuButtonScale * menuSize.height,
                      kMenuButtonScale * menuSize.width, kMenuButtonScale * menuSize.height});
    placement.occupy({0, 0, kPanelScale * barSize.width, kPanelScale * barSize.height});
    placement.occupy({0, kPanelScale * barSize.height, kPanelScale * panelSize.width, kPanelScale * panelSize.height});

    return buildCountDownRing();
}

bool GameScene::buildCountDownRing() {
    countDownRingBack = engine::Sprite::create("loading_bg.png");
    countDownRing = engine::Sprite::create("loading_circle.png");
    if (!countDownRingBack || !countDownRing) return false;
    for (const auto& sprite : {countDownRingBack, countDownRing}) {
        sprite->setScale(kRingScale);
        sprite->setPosition(screenCentre());
        sprite->setVisible(false);
        addChild(sprite);
    }
    countDownPicture = nullptr;
    return true;
}

// --- count-down and play loop ---------------------------------------------------------------

void GameScene::countDown(float dt) {
    if (paused) return;
    if (countDownStep == kCountDownSteps) {
        unschedule(&GameScene::countDown);
        engine::AudioEngine::instance().playBackgroundMusic(musicPath, true);
        schedule(&GameScene::GameLogic2, kLoopInterval);
        return;
    }
    countDownRing->setVisible(true);
    countDownRingBack->setVisible(true);
    countDownRing->stopAllActions();
    countDownRing->runAction(engine::RotateBy::create(0.99f, 360));
    if (countDownPicture) countDownPicture->removeFromParent(true);
    countDownPicture = engine::Sprite::create(countDowns[countDownStep]);
    ++countDownStep;
    if (!countDownPicture) return;
    countDownPicture->setPosition(screenCentre());
    addChild(countDownPicture);
    if (countDownStep < kCountDownSteps) {
        countDownPicture->setScale(0);
        countDownPicture->runAction(engine::Sequence::create(
            {engine::ScaleTo::create(dt * 0.1f, 1), engine::DelayTime::create(dt * 0.9f)}));
        return;
    }
    countDownPicture->setScale(1.8f);
    countDownPicture->setRotation(180);
    countDownPicture->runAction(engine::Sequence::create({engine::RotateBy::create(dt * 0.15f, 180),
                                                          engine::DelayTime::create(dt * 0.1f),
                                                          engine::CallFunc::create([this] { countDownEnd(); })}));
    countDownPicture->runAction(engine::ScaleTo::create(dt * 0.15f, 1));
}

void GameScene::countDownEnd() {
    countDownRing->stopAllActions();
    for (engine::Sprite* node : {countDownRing.get(), countDownRingBack.get(), countDownPicture.get()}) {
        if (!node) continue;
        node->runAction(engine::RotateBy::create(0.2f, 180));
        node->runAction(engine::ScaleTo::create(0.2f, 0));
    }
}

void GameScene::GameLogic2(float dt) {
    if (paused) return;
    songTime += dt;
    if (doubleScoreMode == 1) {
        if (doubleScoreTime > doubleScoreDuration) doubleScoreMode = 0;
        else doubleScoreTime += dt;
    }
    if (!(songTime < musicEndTime + tailTime) || gameOver) {
        gameOver = true;
        stopGame();
        engine::log("stopgame");
        schedule(&GameScene::gameOverCycle, 1.0f);
        return;
    }
    if (songTime > musicEndTime) engine::AudioEngine::instance().stopBackgroundMusic();

    if (songTime >= sectionEnd - leadTime && sectionIndex + 1 <= sectionCount + 4) {
        if (sectionKind == GameData::kKindSpinner && spinner) {
            awardSpinner(spinner->getTurns());
            spinner->removeFromParent(true);
            spinner = nullptr;
        }
        ++sectionIndex;
        initSpanData(sectionIndex);
        return;
    }
    if (!timeline.empty() && timeline.front()->getTime() <= songTime) {
        const engine::RefPtr<TimeObject> event = timeline.front();
        timeline.pop_front();
        handleEvent(*event);
    }
}

void GameScene::handleEvent(const TimeObject& event) {
    if (event.getType() == TimeEventType::EVENT_SECTION_START) {
        if (sectionStarted) return;
        const int colour = (colourGroup + 1) % 3;
        auto key = getBubble(kKeyNote, colour, doubleScoreMode, false, 1);
        if (!key) return;  // no free place: the event is dropped
        noteNumber = 1;
        colourGroup = colour;
        sectionStarted = true;
        addChild(key, 0);
        return;
    }
    switch (event.getKind()) {
    case GameData::kKindSingles:
        if (liveNoteCount < kMaxLiveNotes) generateBubbles(true, true);
        break;
    case GameData::kKindGroups:
        if (sectionGroup <= kMaxLiveNotes - liveNoteCount) createGroup(sectionGroup);
        break;
    case GameData::kKindSpinner:
        addSpiner(sectionSpan);
        break;
    default:
        break;
    }
}

void GameScene::createGroup(int groupSize) {
    for (int i = 0; i < groupSize; ++i) {
        const bool last = i == groupSize - 1;
        const int kind = generateBubbles(!last, false);
        if (kind == 0) return;  // the screen is full: the rest of the group is dropped
        if (kind == kSlider) ++i;  // a slider stands for two notes of the group
    }
}

int GameScene::generateBubbles(bool allowSlider, bool animateLine) {
    const int kind = (noteNumber < 3 && liveNoteCount < 2 && allowSlider) ? NotePlacement::getRandom(kTapNote, kSlider)
                                                                          : kTapNote;
    auto note = getBubble(kind, colourGroup, doubleScoreMode, animateLine, noteNumber + 1);
    if (!note) return 0;
    noteNumber = (noteNumber + 1 + (kind == kSlider ? 1 : 0)) % 5;
    if (noteNumber == 0) colourGroup = (colourGroup + 1) % 3;
    addChild(note, kind);
    return kind;
}

engine::RefPtr<BubbleBase> GameScene::getBubble(int kind, int colour, int bubbleKind, bool animateLine, int number) {
    const int id = noteIdCounter + 1;
    const engine::Vec2 position = placement.getRandomPos();
    engine::RefPtr<BubbleBase> note;
    bool placed = false;
    int ids = 1;
    if (kind == kTapNote) {
        auto tap = SingleBubble::create(BubbleRole::ROLE_TAP, id, colour, bubbleKind, number);
        note = tap;
        placed = tap && placeSingle(*tap, position, [&tap] { return tap->getRect(); });
    } else if (kind == kSlider) {
        const int lineIndex = NotePlacement::getRandom(0, 2);
        const float angle = placement.getRandomAngle(position);
        auto slider = SliderBubble::create(id, colour, bubbleKind, lineIndex, angle, animateLine, number);
        note = slider;
        placed = slider && placeSlider(*slider, position);
        ids = 2;
    } else if (kind == kKeyNote) {
        auto key = KeyBubble::create(id, colour, bubbleKind);
        note = key;
        placed = key && placeSingle(*key, position, [&key] { return key->getRect(); });
    }
    if (!placed) {
        if (note) {
            engine::log("GameScene: no free place for note %d after %d draws; it is not created", id,
                        NotePlacement::kMaxPlacementDraws);
            note->cleanup();
        }
        return nullptr;
    }
    noteIdCounter += ids;
    liveNoteCount += ids;
    liveNotes.push_back(note);
    return note;
}

template <class RectOf>
bool GameScene::placeSingle(engine::Node& note, engine::Vec2 first, RectOf rectOf) {
    const bool found = placement.findPlace(first, [&](engine::Vec2 at, bool) {
        note.setPosition(at);
        return !placement.testCover(rectOf());
    });
    if (found) placement.occupy(rectOf());
    return found;
}

bool GameScene::placeSlider(SliderBubble& slider, engine::Vec2 first) {
    const bool found = placement.findPlace(first, [&](engine::Vec2 at, bool retry) {
        if (retry) slider.changeAngle(placement.getRandomAngle(at));
        slider.setPosition(at);
        return !placement.testCover(slider.getCenterRect()) && !placement.testCover(slider.getEndBubble()->getRect()) &&
               !placement.testCover(slider.getStartBubble()->getRect());
    });
    if (found) {
        placement.occupy(slider.getStartBubble()->getRect());
        placement.occupy(slider.getCenterRect());
        placement.occupy(slider.getEndBubble()->getRect());
    }
    return found;
}

void GameScene::addSpiner(int seconds) {
    const int shown = std::clamp(seconds, 0, kMaxSpinnerSeconds);
    if (shown != seconds) engine::log("GameScene: spinner of %d s counts down %d s", seconds, shown);
    if (spinner) {
        engine::log("GameScene: a new spinner replaces the one still on the screen");
        spinner->removeFromParent(true);
    }
    spinner = Spiner::create(shown);
    if (!spinner) return;
    addChild(spinner, 0);
    spinner->setPosition(screenCentre());
}

void GameScene::stopGame() {
    unschedule(&GameScene::GameLogic2);
    songTime = 0;
    if (spinner) spinner->unscheduleAllSelectors();
    auto& audio = engine::AudioEngine::instance();
    audio.stopBackgroundMusic();
    audio.stopAllEffects();
}

void GameScene::gameOverCycle(float) {
    if (!gameOver || liveNoteCount != 0) return;
    unschedule(&GameScene::gameOverCycle);
    showResult(true);
}

void GameScene::removeAllBubbles() {
    for (const auto& note : liveNotes) note->setVisible(false);
}

bool GameScene::isPlaying() const { return isScheduled(&GameScene::GameLogic2); }

// --- reports from the notes -----------------------------------------------------------------

void GameScene::playEffectSound() { engine::AudioEngine::instance().playEffect(audios[1]); }

bool GameScene::isHitOrderError(int id) {
    if (id < highestHitId) return true;
    highestHitId = id;
    return false;
}

void GameScene::countCallback(int id, HitResult result, float ratio) {
    if (!(bloodBar->getHealth() > 0)) return;
    --liveNoteCount;
    switch (result) {
    case HitResult::HIT:
        hitCallback(id, ratio);
        break;
    case HitResult::MISS:
        missCallback();
        break;
    case HitResult::ORDER_ERROR:
        ++orderErrors;
        addComboScore();
        changeHealth(-healthPerOrderError);
        break;
    }
}

void GameScene::bubbleDismissCallback(BubbleBase* const* notes, int noteCount, const engine::Rect* rects, int rectCount,
                                      int) {
    engine::log("bubbleDismissCallback11111111111");
    for (int i = 0; notes && i < noteCount; ++i) {
        auto found = std::find(liveNotes.begin(), liveNotes.end(), notes[i]);
        if (found != liveNotes.end()) liveNotes.erase(found);
    }
    engine::log("bubbleDismissCallback22222222222");
    engine::log("bubbleDismissCallback33333333333333");
    for (int i = 0; rects && i < rectCount; ++i)
        placement.release(rects[i], [](int size, int index) { engine::log("count=%d index=%d", size, index); });
    engine::log("bubbleDismissCallback44444444444444");
}

// --- scoring, combo and health --------------------------------------------------------------

void GameScene::hitCallback(int, float ratio) {
    ++hits;
    ++combo;
    showCombo(true);
    changeHealth(healthPerHit);
    score += (doubleScoreMode == 1 ? 2.f : 1.f) * static_cast<float>(scorePerHit) * ratio;
    setScore(score);
}

void GameScene::missCallback() {
    ++misses;
    addComboScore();
    changeHealth(-healthPerMiss);
}

void GameScene::addComboScore() {
    if (combo > 0 && combo < 5) showCombo(false);
    if (combo > 2) {
        const double bonus = static_cast<double>(combo) * comboBonus;
        score += static_cast<float>(doubleScoreMode == 1 ? 2 * bonus : bonus);
        setScore(score);
    }
    maxCombo = std::max(maxCombo, combo);
    combo = 0;
}

void GameScene::awardSpinner(float turnsTurned) {
    const int turns = GameData::truncate(turnsTurned);
    score += static_cast<float>(static_cast<double>(turns) * scorePerHit);
    setScore(score);
    changeHealth(static_cast<float>(turns) * kSpinnerHealthPerTurn);
    if (turns < kSpinnerComboCap) {
        combo += turns;
        addComboScore();
    } else {
        combo += kSpinnerComboCap;
    }
    doubleScoreMode = 1;
}

void GameScene::changeHealth(float delta) {
    if (bloodBar) bloodBar->setBloodDelta(delta);
}

void GameScene::setScore(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", GameData::truncate(value));
    if (scoreLabel) scoreLabel->setString(text);
}

void GameScene::showCombo(bool onHit) {
    if (onHit && combo <= 4) return;
    removeChildByTag(kComboTag, true);
    auto display = Combo::create(combo);
    if (!display) return;
    display->setPosition(kComboPosition);
    addChild(display, kComboZ, kComboTag);
    for (const auto& child : display->getChildren())
        child->runAction(engine::Sequence::create({engine::DelayTime::create(kComboHold), engine::FadeOut::create(kComboFade)}));
}

void GameScene::bloodEmptyCallback() {
    gameOver = true;
    // The notes still unjudged never count: liveNoteCount holds exactly those (a slider's
    // bubbles one each, the note whose report emptied the health no longer among them).
    noteIdCounter -= liveNoteCount;
    removeAllBubbles();
    // The song's end may already wait for the last reports; the failed result ends it here.
    unschedule(&GameScene::gameOverCycle);
    showResult(false);
    stopGame();
}

int GameScene::getLevel(float value, int record) const {
    for (int level = 0; level < 3; ++level)
        if (value >= GameData::at(datas, record, level)) return level;
    return 3;
}

GameScene::ResultRecord GameScene::computeResult() {
    if (combo > maxCombo) {
        maxCombo = combo;
        score += static_cast<float>(static_cast<double>(combo) * comboBonus);
        setScore(score);
    }
    const int n = noteIdCounter;
    const float hitRatio = ratioOf(hits, n);
    const float comboRatio = ratioOf(maxCombo, n);
    const float scoreRatio = ratioOf(score, static_cast<double>(scorePerHit) * n);
    return {GameData::truncate(score), maxCombo,   misses + orderErrors, getLevel(scoreRatio, 3),
            getLevel(comboRatio, 2),    getLevel(hitRatio, 1)};
}

void GameScene::showResult(bool win) {
    pauseAllowed = false;
    PlayResult result{computeResult(), win, noteIdCounter};
    lastResult_ = result;
    const auto& r = result.record;
    engine::log("GameScene: result score=%d max_combo=%d misses=%d medals=%d,%d,%d win=%d notes=%d", r[0], r[1], r[2],
                r[3], r[4], r[5], win ? 1 : 0, result.notes);
}

void GameScene::menuCloseCallback(engine::Ref*) { GameApp::playButtonEffect(); }

void GameScene::keyBackClicked() {
    GameApp::playButtonEffect();
    GameApp::stopBgMusic();
    GameApp::ChangeScene(SceneId::kChooseSong, StringTable{});
}

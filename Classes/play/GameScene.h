#pragma once
// The play screen (screen 17). Entered with a song row, it reads the song's game data file,
// builds the timeline, shows the count-down, then runs the play loop on the music clock:
// creates notes at free places, receives their reports (NoteHost) and keeps score, combo,
// health and the result. It holds its children, its live notes (`liveNotes`) and the spinner;
// the notes call back into it as their parent (grandparent for a slider's bubbles).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseLayer.h"
#include "app/StringTable.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Scene.h"
#include "notes/HitResult.h"
#include "notes/NoteHost.h"
#include "play/GameData.h"
#include "play/NotePlacement.h"
#include "play/Timeline.h"

namespace engine { class Sprite; class LabelAtlas; }
class BloodBar;
class BubbleBase;
class SliderBubble;
class Spiner;

class GameScene : public BaseLayer, public NoteHost {
public:
    static constexpr int kSceneId = 17;
    // Note kinds of getBubble.
    static constexpr int kKeyNote = 1;
    static constexpr int kTapNote = 2;
    static constexpr int kSlider = 3;
    // Tags of the menu button and the combo display.
    static constexpr int kMenuButtonTag = 111;
    static constexpr int kComboTag = 1111;

    // Score, longest combo, misses + order errors, grade medal, combo medal, hit medal.
    using ResultRecord = std::array<int, 6>;
    struct PlayResult {
        ResultRecord record{};
        bool win = false;
        int notes = 0;  // noteIdCounter when the result was made
    };

    // The scene factory of screen 17: locates the song's files by field 11 of row 0 and
    // builds the screen. A refused song (short row, unsafe file name, unreadable or malformed
    // game data) is logged and the game goes back to the song chooser; returns null then.
    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<GameScene> create();

    GameScene();
    ~GameScene() override;
    // The creation step: loads the game data, resets every value, builds the furniture,
    // the timeline and the count-down. False when the game data is refused.
    bool init() override;

    // --- process-wide song values -------------------------------------------------------
    static StringTable songData;      // the rows the screen was entered with
    static GameDataTable datas;       // the parsed game data file
    static std::string musicPath;     // as handed to the sound service
    static std::string dataPath;      // as handed to the file utilities
    // The last result made by showResult in this process (the headless host prints it).
    static const std::optional<PlayResult>& lastResult() { return lastResult_; }
    static void clearLastResult() { lastResult_.reset(); }

    // --- game data and sections -----------------------------------------------------------
    // Reads and parses the file into `datas`; false (logged, `datas` empty) when it is missing
    // or malformed.
    bool loadGameData(const std::string& path);
    void initDatas();
    void initSpanData(int index);
    void genBubbleTime();

    // --- count-down and play loop ---------------------------------------------------------
    void countDown(float dt);
    void countDownEnd();
    void GameLogic2(float dt);
    // Creates one tap note or slider; returns its kind, or 0 when no place was free.
    int generateBubbles(bool allowSlider, bool animateLine);
    // Creates and places a note (kind 1 key note, 2 tap note, 3 slider) and appends it to
    // `liveNotes`; the caller adds it to the screen. Null when no free place was found within
    // the draw bound; then no counter has changed.
    engine::RefPtr<BubbleBase> getBubble(int kind, int colour, int bubbleKind, bool animateLine, int number);
    void addSpiner(int seconds);
    void stopGame();
    void gameOverCycle(float dt);
    void removeAllBubbles();

    // --- NoteHost -------------------------------------------------------------------------
    void playEffectSound() override;
    bool isHitOrderError(int id) override;
    void countCallback(int id, HitResult result, float ratio) override;
    void bubbleDismissCallback(BubbleBase* const* notes, int noteCount, const engine::Rect* rects,
                               int rectCount, int kind) override;

    // --- scoring, combo and health --------------------------------------------------------
    void hitCallback(int id, float ratio);
    void missCallback();
    void addComboScore();
    // A finished spinner: whole turns give score, health and combo; double-score mode starts.
    void awardSpinner(float turns);
    void setScore(float value);
    void showCombo(bool onHit);
    void bloodEmptyCallback();
    // 0, 1 or 2 by the thresholds of record `record` of `datas`, 3 below them all.
    [[nodiscard]] int getLevel(float value, int record) const;
    // The result figures: pays a final chain longer than maxCombo and returns the record.
    ResultRecord computeResult();
    // Ends the game's play: computes and logs the result record (the panels come later).
    void showResult(bool win);

    // --- the menu button and the Back key ---------------------------------------------------
    virtual void menuCloseCallback(engine::Ref* sender);
    // Until the pause panel exists: leaves the song (music stopped) for the song chooser.
    void keyBackClicked() override;

    // --- read access (tests, the built-in player, the headless host) ------------------------
    [[nodiscard]] const std::vector<engine::RefPtr<BubbleBase>>& getLiveNotes() const { return liveNotes; }
    [[nodiscard]] Spiner* getSpinner() const { return spinner.get(); }
    [[nodiscard]] const TimelineEvents& getTimeline() const { return timeline; }
    [[nodiscard]] const NotePlacement& getPlacement() const { return placement; }
    [[nodiscard]] BloodBar* getBloodBar() const { return bloodBar.get(); }
    [[nodiscard]] engine::LabelAtlas* getScoreLabel() const { return scoreLabel.get(); }
    [[nodiscard]] float getScore() const { return score; }
    [[nodiscard]] int getCombo() const { return combo; }
    [[nodiscard]] int getMaxCombo() const { return maxCombo; }
    [[nodiscard]] int getHits() const { return hits; }
    [[nodiscard]] int getMisses() const { return misses; }
    [[nodiscard]] int getOrderErrors() const { return orderErrors; }
    [[nodiscard]] int getHighestHitId() const { return highestHitId; }
    [[nodiscard]] int getLiveNoteCount() const { return liveNoteCount; }
    [[nodiscard]] int getNoteIdCounter() const { return noteIdCounter; }
    [[nodiscard]] int getNoteNumber() const { return noteNumber; }
    [[nodiscard]] int getColourGroup() const { return colourGroup; }
    [[nodiscard]] int getDoubleScoreMode() const { return doubleScoreMode; }
    [[nodiscard]] float getDoubleScoreTime() const { return doubleScoreTime; }
    [[nodiscard]] float getSongTime() const { return songTime; }
    [[nodiscard]] int getCountDownStep() const { return countDownStep; }
    [[nodiscard]] int getSectionIndex() const { return sectionIndex; }
    [[nodiscard]] int getSectionKind() const { return sectionKind; }
    [[nodiscard]] bool isGameOver() const { return gameOver; }
    [[nodiscard]] bool isPaused() const { return paused; }
    [[nodiscard]] bool isPlaying() const;  // the play loop is scheduled

private:
    void resetPlayValues();
    // Pause mask, menu button, health bar, score panel, background, fixed occupied
    // rectangles, placement bounds and the count-down ring; false when a picture is missing.
    bool buildFurniture();
    bool buildCountDownRing();
    void handleEvent(const TimeObject& event);
    void createGroup(int groupSize);
    void changeHealth(float delta);
    // Moves the note from `first` over fresh draws until `rectOf()` is free, then occupies it;
    // false when the draw bound was reached.
    template <class RectOf>
    bool placeSingle(engine::Node& note, engine::Vec2 first, RectOf rectOf);
    // The same for a slider's three areas, turning it for every new position.
    bool placeSlider(SliderBubble& slider, engine::Vec2 first);

    static std::optional<PlayResult> lastResult_;

    // Fixed values of the game data (records 0 and 4).
    float healthPerHit = 0, healthPerOrderError = 0, healthPerMiss = 0;
    float tailTime = 0, doubleScoreDuration = 0, musicEndTime = 0;
    int scorePerHit = 0, comboBonus = 0, sectionCount = 0;

    // The current section.
    int sectionIndex = GameData::kFirstSection;
    float sectionEnd = 0;
    int sectionSpan = 0, sectionBeats = 0, sectionKind = 0, sectionGroup = 0;
    bool sectionStarted = false;

    // Timeline and loop.
    TimelineEvents timeline;
    float leadTime = 1.0f;
    float songTime = 0;
    int countDownStep = 0;
    std::vector<engine::RefPtr<BubbleBase>> liveNotes;
    int liveNoteCount = 0;
    int noteIdCounter = 0;
    int noteNumber = 1;
    int colourGroup = 0;
    int doubleScoreMode = 0;
    float doubleScoreTime = 0;
    engine::RefPtr<Spiner> spinner;
    bool gameOver = false;
    bool paused = false;
    bool pauseAllowed = true;

    // Scoring.
    float score = 0;
    int combo = 0, maxCombo = 0, hits = 0, misses = 0, orderErrors = 0, highestHitId = 0;

    // Placement.
    NotePlacement placement;
    engine::Size winSize;

    // Furniture.
    engine::RefPtr<BloodBar> bloodBar;
    engine::RefPtr<engine::LabelAtlas> scoreLabel;
    engine::RefPtr<engine::Sprite> pauseMask;
    engine::RefPtr<engine::Sprite> countDownRing;
    engine::RefPtr<engine::Sprite> countDownRingBack;
    engine::RefPtr<engine::Sprite> countDownPicture;
};

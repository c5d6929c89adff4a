#pragma once
// The play screen (screen 17). Entered with a song row, it reads the song's game data file,
// builds the timeline, shows the count-down, then runs the play loop on the music clock:
// creates notes at free places, receives their reports (NoteHost) and keeps score, combo,
// health and the result. The rules live in plain parts it owns: GameRules (the file's fixed
// values), SectionClock (music clock, sections, timeline), NoteSpawner (ids and numbering),
// ScoreBoard (score, chain, medals), PlayLoop (what each loop step makes due), CountDown,
// PauseGate (when the pause panel opens), PlayRecording (the replay's hooks) and PlayDisplay
// (the furniture); the screen wires its timers and nodes to them. The screen holds its
// children, its live notes (`liveNotes`) and the spinner; the notes call back into it as
// their parent (grandparent for a slider's bubbles).

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Scene.h"
#include "ground/StringTable.h"
#include "net/GameTicket.h"
#include "net/RequestCatalog.h"
#include "notes/HitResult.h"
#include "notes/LiveNoteSource.h"
#include "notes/NoteHost.h"
#include "notes/NoteKind.h"
#include "play/GameData.h"
#include "play/CountDown.h"
#include "play/GameRules.h"
#include "play/HitTiming.h"
#include "play/NoteMaker.h"
#include "play/NotePlacement.h"
#include "play/NoteSpawner.h"
#include "play/PanelHost.h"
#include "play/PauseGate.h"
#include "play/PlayAssets.h"
#include "play/PlayDisplay.h"
#include "play/PlayLoop.h"
#include "play/PlayPause.h"
#include "play/PlayResult.h"
#include "play/RankedTicket.h"
#include "play/ScoreBoard.h"
#include "play/ScoreView.h"
#include "play/SectionClock.h"
#include "play/Timeline.h"
#include "replay/PlayRecording.h"
#include "replay/Replay.h"
#include "replay/ReplayScreen.h"
#include "ui/BaseLayer.h"

namespace engine { class LabelAtlas; }
class BloodBar;
class BubbleBase;
class Spiner;

class GameScene : public BaseLayer, public NoteHost, public LiveNoteSource, public ScoreView, public PanelHost,
                  public ReplayScreen {
public:
    static constexpr int kSceneId = 17;
    static constexpr int kMenuButtonTag = PlayDisplay::kMenuButtonTag;
    static constexpr int kComboTag = PlayDisplay::kComboTag;
    static constexpr int kTimingPanelTag = PlayDisplay::kTimingPanelTag;

    // The scene factory of screen 17: locates the song's files by field 11 of row 0 and
    // builds the screen. A refused song (short row, unsafe file name, unreadable or malformed
    // game data) is logged and the game goes back to the song chooser; returns null then.
    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<GameScene> create();

    ~GameScene() override;
    // The creation step: loads the game data, resets every value, builds the furniture,
    // the timeline and the count-down. False when the game data is refused.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Leaving the tree for good: the furniture's callbacks into the screen are cut first.
    void cleanup() override;

    // --- process-wide song values -------------------------------------------------------
    static StringTable songData;      // the rows the screen was entered with
    static GameDataTable datas;       // the parsed game data file
    static std::string musicPath;     // as handed to the sound service
    static std::string dataPath;      // as handed to the file utilities
    static Sha256::Digest dataHash;   // Replay::hashData of the game data file read
    // The last result made by showResult in this process (the headless host prints it).
    static const std::optional<PlayResult>& lastResult() { return lastResult_; }
    static void clearLastResult() { lastResult_.reset(); }
    // Why the last scene(rows) refused its song (logged then too); empty when it was played.
    static const std::string& lastRefusal() { return lastRefusal_; }
    // The replay of the last game that made a result in this process.
    static const std::optional<Replay>& lastReplay() { return lastReplay_; }
    // While a replay is watched (ReplayScreen::setWatching) the screen saves neither a grade
    // nor a replay.
    [[nodiscard]] const Sha256::Digest& readDataHash() const override { return dataHash; }

    // --- game data and sections -----------------------------------------------------------
    // Reads and parses the file into `datas`; false (the reason in lastRefusal_, `datas`
    // empty) when it is missing, too large or malformed.
    bool loadGameData(const std::string& path);
    void initDatas();
    void initSpanData(int index);
    void genBubbleTime();

    // --- count-down and play loop ---------------------------------------------------------
    void countDown(float dt);
    void countDownEnd();
    void GameLogic2(float dt);
    // Creates and places a note and appends it to `liveNotes`; the caller adds it to the
    // screen. Null when no free place was found within the draw bound; then no counter has
    // changed.
    engine::RefPtr<BubbleBase> getBubble(NoteKind kind, int colour, int bubbleKind, bool animateLine, int number);
    void addSpiner(int seconds);
    void stopGame();
    void gameOverCycle(float dt);
    void removeAllBubbles();

    // --- NoteHost -------------------------------------------------------------------------
    void playEffectSound() override;
    bool isHitOrderError(int id) override;
    void countCallback(int id, HitResult result, float ratio) override;
    void bubbleDismissCallback(BubbleBase* const* notes, int noteCount, const engine::Rect* rects,
                               int rectCount, DismissKind kind) override;
    [[nodiscard]] float songSeconds() const override { return clock.getSongTime(); }
    void hitTimed(float errorSeconds) override { timing.add(static_cast<double>(errorSeconds)); }
    // The timing of this game's tap note hits (shown by the result's timing page).
    [[nodiscard]] const HitTiming& getTiming() const { return timing; }

    // --- scoring, combo and health (the rules are ScoreBoard's) ----------------------------
    void hitCallback(int id, float ratio);
    void missCallback();
    void addComboScore();
    // A finished spinner: whole turns give score, health and combo; double-score mode starts.
    void awardSpinner(float turns);
    void setScore(float value) override;
    void showCombo(bool onHit) override;
    void changeHealth(float delta) override;
    void bloodEmptyCallback();
    // 0, 1 or 2 by the thresholds of record `record` of `datas`, 3 below them all.
    [[nodiscard]] int getLevel(float value, int record) const;
    // The result figures: pays a final chain longer than maxCombo and returns the record.
    ResultRecord computeResult();
    // Ends the game's play: computes and logs the result record, shows the result panel and,
    // in the plain variant, saves the grade with the game's replay (api 20; the answer is not
    // read). The replay is also kept (lastReplay) and saved in the data folder (ReplayStore).
    void showResult(bool win);

    // --- pause and result panels (PanelHost) -------------------------------------------------
    // Pauses every running action (and, with a spinner on the screen, every timer) and the
    // music, and shows the pause mask; resumeGame undoes exactly that.
    void pauseGame();
    void resumeGame() override;
    // While the result is shown the menu button stays refused.
    void setPauseAllowed(bool allowed) override;
    void restartGame() override;
    void clearScreen() override;
    void exitToChooseSong() override;
    // After each answer: the song list asked for on the way out opens the song chooser.
    void refreshCallback() override;
    // The menu button: opens the pause panel when allowed and not paused.
    virtual void menuCloseCallback(engine::Ref* sender);
    // The Back key: opens the pause panel unless the game is paused, also over the result.
    void keyBackClicked() override;

    // --- read access (tests, the built-in player, the headless host) ------------------------
    [[nodiscard]] const std::vector<engine::RefPtr<BubbleBase>>& getLiveNotes() const override { return liveNotes; }
    [[nodiscard]] Spiner* getSpinner() const override { return spinner.get(); }
    [[nodiscard]] const TimelineEvents& getTimeline() const { return clock.getTimeline(); }
    [[nodiscard]] const NotePlacement& getPlacement() const { return placement; }
    [[nodiscard]] const ScoreBoard& getScoreBoard() const { return board; }
    [[nodiscard]] const SectionClock& getClock() const { return clock; }
    [[nodiscard]] const PlayDisplay& getDisplay() const { return display; }
    [[nodiscard]] const NoteSpawner& getSpawner() const { return spawner; }
    [[nodiscard]] BloodBar* getBloodBar() const { return display.getBloodBar(); }
    [[nodiscard]] engine::LabelAtlas* getScoreLabel() const { return display.getScoreLabel(); }
    [[nodiscard]] float getScore() const { return board.getScore(); }
    [[nodiscard]] int getCombo() const { return board.getCombo(); }
    [[nodiscard]] int getMaxCombo() const { return board.getMaxCombo(); }
    [[nodiscard]] int getHits() const { return board.getHits(); }
    [[nodiscard]] int getMisses() const { return board.getMisses(); }
    [[nodiscard]] int getOrderErrors() const { return board.getOrderErrors(); }
    [[nodiscard]] int getHighestHitId() const { return board.getHighestHitId(); }
    [[nodiscard]] int getLiveNoteCount() const { return spawner.getLiveNoteCount(); }
    [[nodiscard]] int getNoteIdCounter() const { return spawner.getNoteIdCounter(); }
    [[nodiscard]] int getNoteNumber() const { return spawner.getNoteNumber(); }
    [[nodiscard]] int getColourGroup() const { return spawner.getColourGroup(); }
    [[nodiscard]] int getDoubleScoreMode() const { return board.getDoubleScoreMode(); }
    [[nodiscard]] float getDoubleScoreTime() const { return board.getDoubleScoreTime(); }
    [[nodiscard]] float getSongTime() const { return clock.getSongTime(); }
    [[nodiscard]] int getCountDownStep() const { return countDownSteps.getStep(); }
    [[nodiscard]] int getSectionIndex() const { return clock.getSectionIndex(); }
    [[nodiscard]] int getSectionKind() const { return clock.getSection().kind; }
    [[nodiscard]] bool isGameOver() const { return loop.isOver(); }
    [[nodiscard]] bool isPaused() const { return gate.isPaused(); }
    [[nodiscard]] bool isPauseAllowed() const { return gate.isAllowed(); }
    [[nodiscard]] bool isWaitingForSongs() const { return waitingForSongs; }
    // The ticket of this ranked game, none while it is asked for and in an unranked game.
    [[nodiscard]] const std::optional<GameTicket>& getTicket() const { return rankedTicket.held(); }
    [[nodiscard]] bool isWaitingForTicket() const { return rankedTicket.waiting(); }
    [[nodiscard]] bool isPlaying() const;  // the play loop is scheduled

private:
    void resetPlayValues();
    // The grade of a finished game for the player's game server id (api 20), with the
    // game's replay when there is one.
    void saveGrade(const ResultRecord& record, const Replay* replay);
    // Ranked games (RankedTicket): a game with a server asks it for a game ticket on entering
    // (and on a restart after its grade went); the count-down waits for the answer. The
    // ticket's seed becomes the generator's state when nothing has drawn from it yet.
    void requestTicket();
    // The furniture (PlayDisplay), its fixed occupied rectangles and the placement bounds;
    // false when a picture is missing.
    bool buildFurniture();
    // The count-down's end: the music, its lock and the play loop start.
    void startPlaying();
    // A section-start event with its section not yet started: its key note, when it finds a place.
    void startSection();

    // Logs why the song cannot be played, keeps the reason and goes back to the song chooser.
    static engine::RefPtr<engine::Scene> refuseSong(const std::string& reason);

    static std::optional<PlayResult> lastResult_;
    static std::string lastRefusal_;
    static std::optional<Replay> lastReplay_;

    GameRules rules;
    SectionClock clock;
    NoteSpawner spawner;
    ScoreBoard board{*this};
    PlayDisplay display;
    NotePlacement placement;
    PlayRecording recording;
    HitTiming timing;
    PlayAssets assets;
    engine::Size winSize;

    CountDown countDownSteps;
    std::vector<engine::RefPtr<BubbleBase>> liveNotes;
    NoteMaker maker{spawner, placement, liveNotes};
    PlayLoop loop{clock, board, spawner};
    engine::RefPtr<Spiner> spinner;
    PauseGate gate;  // when the menu button and the Back key open the pause panel
    bool waitingForSongs = false;
    RankedTicket rankedTicket;
    PlayPause pause;  // what pauseGame stopped, for resumeGame to start again

protected:
    friend struct engine::RefFactory;
    GameScene();
};

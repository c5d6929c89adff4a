#pragma once
// The song chooser (screen 2). This build's chooser is a minimal one: the menu background and
// music, one button per packaged song that opens the play screen with its row, and the back
// button (or the Back key) to the main menu. It is where the play screen returns when a song
// is refused.

#include "app/BaseLayer.h"
#include "app/StringTable.h"
#include "engine/nodes/Scene.h"

class ChooseSongScene : public BaseLayer {
public:
    // Tags of the song buttons: kFirstSongTag + the song's index among the packaged songs.
    static constexpr int kFirstSongTag = 2100;
    // The most songs the screen has room for.
    static constexpr int kMaxSongs = 3;

    // The scene holding a new chooser given `rows` (kept as its working copy).
    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<ChooseSongScene> create(const StringTable& rows);

    bool init() override;
    void mainMenuCallback(engine::Ref* sender) override;
    void keyBackClicked() override;

    [[nodiscard]] const StringTable& getRows() const { return rows; }
    // The song rows the buttons stand for, in button order.
    [[nodiscard]] const StringTable& getSongs() const { return songs; }

private:
    void addSongButtons();
    void songCallback(engine::Ref* sender);

    StringTable rows;
    StringTable songs;
};

#pragma once
// The song chooser (screen 2). This build's chooser is a minimal one: the menu background and
// music and the back button (or the Back key) to the main menu. It is where the play screen
// returns when a song is refused.

#include "app/BaseLayer.h"
#include "app/StringTable.h"
#include "engine/nodes/Scene.h"

class ChooseSongScene : public BaseLayer {
public:
    // The scene holding a new chooser given `rows` (kept as its working copy).
    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<ChooseSongScene> create(const StringTable& rows);

    bool init() override;
    void mainMenuCallback(engine::Ref* sender) override;
    void keyBackClicked() override;

    [[nodiscard]] const StringTable& getRows() const { return rows; }

private:
    StringTable rows;
};

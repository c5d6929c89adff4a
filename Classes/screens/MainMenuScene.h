#pragma once
// The first screen (screen 1). This build's main menu is a minimal one: the menu background
// (without back button or mask), the menu music and a start button that opens the song
// chooser; the Back key ends the game.

#include "app/BaseLayer.h"
#include "engine/nodes/Scene.h"

class MainMenuScene : public BaseLayer {
public:
    static constexpr int kStartButtonTag = 1001;
    static constexpr int kStartMenuZ = 2;

    // The scene holding a new main menu; null when the screen cannot be built.
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<MainMenuScene> create();

    bool init() override;
    void mainMenuCallback(engine::Ref* sender) override;
    void keyBackClicked() override;
};

#pragma once
// The pause panel of the play screen: a background and four buttons (resume, restart, song
// chooser, main menu). A sprite without a picture of its own, added at the screen's centre by
// the play screen, which is its parent and does what the choice asks (PanelHost). The panel
// holds its children through the tree.

#include <vector>

#include "engine/nodes/Sprite.h"

class PanelHost;

class PauseMenu : public engine::Sprite {
public:
    static constexpr int kResumeTag = 0;
    static constexpr int kRestartTag = 1;
    static constexpr int kChooseSongTag = 2;
    static constexpr int kMainMenuTag = 3;
    static constexpr float kButtonRatio = 0.7f;

    static engine::RefPtr<PauseMenu> create();

    bool init() override;
    // The buttons' handler, by the sender's tag; every choice first plays the button sound.
    void menuCallback(engine::Ref* sender);

protected:
    struct Item {
        int tag;
        const char* picture;
        float y;  // above the panel's centre
    };
    // The buttons of this variant, top to bottom.
    [[nodiscard]] virtual std::vector<Item> items() const;
    // The last step of the main menu choice, once the play screen is cleared.
    virtual void leaveToMainMenu();

private:
    [[nodiscard]] PanelHost* host() const;

protected:
    friend struct engine::RefFactory;
    PauseMenu() = default;
};

#pragma once
// What the pause and result panels ask of the play screen, their parent: the panels hold
// no game state of their own and hand every choice back through these operations.

class PanelHost {
public:
    virtual ~PanelHost() = default;

    // The menu button may open the pause panel again.
    virtual void setPauseAllowed(bool allowed) = 0;
    virtual void resumeGame() = 0;
    // Removes every child of the screen (the panel with them), stops the game and runs the
    // screen's creation step again: a new count-down from the start values.
    virtual void restartGame() = 0;
    // Stops the game and every step of the screen and removes its children: the screen is
    // about to be left.
    virtual void clearScreen() = 0;
    // Requests the player's songs and leaves for the song chooser once they are answered.
    virtual void exitToChooseSong() = 0;
};

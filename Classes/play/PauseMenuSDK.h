#pragma once
// The pause panel of the host-integrated game: resume, restart and main menu, without the
// song chooser; the main menu choice hands the way out to the host application.

#include "play/PauseMenu.h"

class PauseMenuSDK : public PauseMenu {
public:
    static engine::RefPtr<PauseMenuSDK> create();

protected:
    [[nodiscard]] std::vector<Item> items() const override;
    void leaveToMainMenu() override;

protected:
    friend struct engine::RefFactory;
    PauseMenuSDK() = default;
};

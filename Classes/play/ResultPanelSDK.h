#pragma once
// The result panel of the host-integrated game: restart and main menu, without the song
// chooser; the main menu choice hands the result record to the host application.

#include "play/ResultPanel.h"

class ResultPanelSDK : public ResultPanel {
public:
    static engine::RefPtr<ResultPanelSDK> create(const ResultRecord& result, bool win);

protected:
    [[nodiscard]] std::vector<Button> buttons() const override;
    void leaveToMainMenu() override;

protected:
    friend struct engine::RefFactory;
    using ResultPanel::ResultPanel;
};

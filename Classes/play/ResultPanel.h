#pragma once
// The result panel of the play screen: score and longest combo after their captions, and
// after a finished song the misses and the three medals, which drop in one after the other;
// after a failed one only the title says so. Buttons: song chooser, restart, main menu. A
// sprite without a picture of its own, added at the screen's centre by the play screen, which
// is its parent and does what the choice asks (PanelHost). The panel keeps the result record
// it was built with; its pictures and labels are children held through the tree.

#include <array>
#include <vector>

#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Sprite.h"
#include "play/PlayResult.h"

class PanelHost;

class ResultPanel : public engine::Sprite {
public:
    static constexpr int kChooseSongTag = 111;
    static constexpr int kRestartTag = 222;
    static constexpr int kMainMenuTag = 333;
    static constexpr int kNoMedal = 3;
    static constexpr float kMedalStartScale = 5.f;
    static constexpr float kMedalScale = 0.35f;
    static constexpr float kMedalShrinkSeconds = 0.25f;
    static constexpr float kMedalDelayStep = 0.25f;  // between the grade, combo and hit medals

    static engine::RefPtr<ResultPanel> create(const ResultRecord& result, bool win);

    bool init() override;
    // The buttons' handler, by the sender's tag.
    void menuCallback(engine::Ref* sender);

    [[nodiscard]] const ResultRecord& getResult() const { return result; }
    [[nodiscard]] bool isWin() const { return win; }
    [[nodiscard]] engine::LabelAtlas* getScoreValue() const { return scoreValue.get(); }
    [[nodiscard]] engine::LabelAtlas* getComboValue() const { return comboValue.get(); }
    // Null after a failed song.
    [[nodiscard]] engine::LabelAtlas* getMissesValue() const { return missesValue.get(); }
    // Grade, combo and hit medal; null after a failed song.
    [[nodiscard]] engine::LabelAtlas* getMedal(int index) const { return medals[static_cast<size_t>(index)].get(); }

protected:
    struct Button {
        int tag;
        const char* picture;
        float x;  // right of the panel's centre
    };
    // The buttons of this variant, left to right.
    [[nodiscard]] virtual std::vector<Button> buttons() const;
    // The main menu choice.
    virtual void leaveToMainMenu();

private:
    // A caption picture at its row's height, placed from its width; returns it.
    engine::RefPtr<engine::Sprite> addCaption(const char* picture, float y);
    // A value in the result digits that starts at the caption's right edge.
    engine::RefPtr<engine::LabelAtlas> addValue(int value, const engine::Sprite& caption);
    void addButtons();
    void addTitle(const char* picture);
    void addWinRows();
    void addMedals(const engine::Sprite& medalCaption);
    [[nodiscard]] PanelHost* host() const;

    ResultRecord result;
    bool win;
    float backgroundWidth = 0.f;
    engine::RefPtr<engine::LabelAtlas> scoreValue;
    engine::RefPtr<engine::LabelAtlas> comboValue;
    engine::RefPtr<engine::LabelAtlas> missesValue;
    std::array<engine::RefPtr<engine::LabelAtlas>, 3> medals;

protected:
    friend struct engine::RefFactory;
    ResultPanel(const ResultRecord& result, bool win);
};

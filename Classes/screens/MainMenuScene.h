#pragma once
// The first screen (screen 1), where the host account joins the game server. On a first
// showing it waits for the host to report a connection (polled every second, up to 10 s),
// reads the account from the host and runs the start-up chain (probe, system texts, user id,
// user info), each request sent from the previous answer. Then it shows the player's avatar,
// nickname and score in a drawer that slides on its arrow, and offers start (the player's
// songs, then the song chooser), friends, rankings, help, and under the drawer's rank button
// the calibration and the settings. The screen owns its widgets
// through the tree; the members are handles onto those children. The step counter and the
// host account values are process-wide: they outlive the screen.

#include <string>

#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "ui/BaseLayer.h"

class MyDialog;
class MyLazyImageView;

class MainMenuScene : public BaseLayer {
public:
    static constexpr int kStartButtonTag = 1001;
    static constexpr int kFriendsButtonTag = 1002;
    static constexpr int kRankButtonTag = 1004;
    static constexpr int kCalibrationButtonTag = 1008;
    static constexpr int kSettingsButtonTag = 1009;
    static constexpr int kDrawerMenuTag = 2004;
    static constexpr int kHelpButtonTag = 2005;
    static constexpr int kArrowTag = 3333;
    static constexpr int kStartMenuZ = 2;
    static constexpr int kPulseZ = 4;
    static constexpr int kDrawerZ = 601;
    // Above the drawer: a dialog is answered before anything else on the screen is touched.
    static constexpr int kDialogZ = kDrawerZ + 1;
    // Dialog kinds: the connection or start-up failed (retry, quit); a later request failed
    // (retry, cancel).
    static constexpr int kStartUpFailedKind = 12;
    static constexpr int kRequestFailedKind = 13;
    static constexpr float kConnectInterval = 1.f;
    static constexpr float kConnectLimit = 10.f;
    static constexpr float kDrawerSlideSeconds = 0.7f;
    static constexpr float kDrawerCloseDelay = 1.f;
    static constexpr const char* kCheckedKey = "has_check_help";

    // What refreshCallback waits for (refreshStep).
    enum Step : int {
        kProbeStep = 0,
        kSysDataStep = 1,
        kUserIdStep = 2,
        kUserInfoStep = 3,  // also the idle value
        kSongsStep = 4,
        kTodayRankStep = 5,
        kTotalRankStep = 6,
    };

    static int refreshStep;
    // Seconds spent waiting for the host connection.
    static float connectionWait;
    // The host account, read when the connection is confirmed.
    static int qexUid;
    static int qexCoin;
    static std::string nickname;
    static std::string avatarUrl;

    // True once the start-up chain has registered the player and the menu is idle.
    [[nodiscard]] static bool isPlayerRegistered();

    // The scene holding a new main menu; null when the screen cannot be built.
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<MainMenuScene> create();

    bool init() override;
    // Starts the action of the current step: the connection wait, the song list, the rankings.
    void sendReqs();
    // Every second while waiting for the host.
    void connect(float dt);
    void querySysdata();
    void queryUserId(float dt);
    void queryUserInfo(float dt);
    // An answer was handled: a failure shows a dialog, otherwise the step's next move.
    void refreshCallback() override;
    void mainMenuCallback(engine::Ref* sender) override;
    using BaseLayer::tabCallback;
    // A dialog's answer: button 1 retry, button 2 quit (kind 12) or cancel (kind 13).
    void tabCallback(int button, int kind) override;
    void setButtonsEnable(bool enabled);
    // Cleans up the transfer library and ends the game.
    void keyBackClicked() override;

    [[nodiscard]] MyDialog* getDialog() const { return dialog.get(); }
    [[nodiscard]] bool isConnected() const { return connected; }
    [[nodiscard]] bool isDrawerOpen() const { return drawerOpen; }
    [[nodiscard]] MyLazyImageView* getAvatarView() const { return avatarView.get(); }
    [[nodiscard]] engine::Sprite* getHeadFrame() const { return headFrame.get(); }
    [[nodiscard]] engine::Label* getNicknameLabel() const { return nicknameLabel.get(); }
    [[nodiscard]] engine::Label* getScoreCaption() const { return scoreCaption.get(); }
    [[nodiscard]] engine::Label* getScoreValue() const { return scoreValue.get(); }
    [[nodiscard]] engine::Sprite* getUserPanel() const { return userPanel.get(); }
    [[nodiscard]] engine::Sprite* getPulseSprite() const { return pulseSprite.get(); }
    [[nodiscard]] engine::Menu* getStartMenu() const { return startMenu.get(); }
    [[nodiscard]] engine::Menu* getDrawerMenu() const { return drawerMenu.get(); }
    [[nodiscard]] engine::Menu* getHelpMenu() const { return helpMenu.get(); }
    [[nodiscard]] const std::string& getHostText() const { return hostText; }

private:
    void addStartMenu();
    void addHelpMenu();
    void addDrawer();
    void addUserPanel(engine::MenuItem& arrow);
    // The calibration and settings buttons side by side under the rank button at `rankY`.
    void addSettingsButtons(float rankY, float rankHeight);
    // The step's next move after a successful answer (or, at creation, the user row's display).
    void handleStep();
    // The user row arrived (or was already there): nickname, score, avatar, pulse.
    void showUser();
    // Dialog 12 or 13 with `text`: the host's own text when the host never connected, text 49
    // and the server's address when the game server failed.
    void showDialog(int kind, const std::string& text);
    void moveDrawer(bool open);
    // The player's game server id, or an empty text before registration.
    [[nodiscard]] static std::string playerId();

    engine::RefPtr<MyDialog> dialog;
    bool connected = false;
    bool drawerOpen = true;
    engine::RefPtr<MyLazyImageView> avatarView;
    engine::RefPtr<engine::Sprite> headFrame;
    engine::RefPtr<engine::Label> nameAnchor;
    engine::RefPtr<engine::Label> nicknameLabel;
    engine::RefPtr<engine::Label> scoreCaption;
    engine::RefPtr<engine::Label> scoreValue;
    engine::RefPtr<engine::Sprite> userPanel;
    engine::RefPtr<engine::Sprite> pulseSprite;
    engine::RefPtr<engine::Menu> startMenu;
    engine::RefPtr<engine::Menu> drawerMenu;
    engine::RefPtr<engine::Menu> helpMenu;
    std::string hostText;

protected:
    friend struct engine::RefFactory;
    MainMenuScene() = default;
};

#pragma once
// The friends hub (screen 4): three buttons that slide in, for the friend list (friends who
// play, with their game data from the server), recommended players and invitations (friends
// who do not play yet). On its first frame it sorts the host's friends (FriendInfo); the
// first two buttons fetch a table from the server and pass it to their screen, the third
// builds the invitation rows from the host data alone. A failed request offers a retry.
//
// The screen owns its menu and dialog through the tree; the members are handles onto them.

#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "ground/StringTable.h"
#include "ui/BaseLayer.h"

class MyDialog;

class FriendMain : public BaseLayer {
public:
    static constexpr int kFriendListTag = 1010;
    static constexpr int kRecommandTag = 1011;
    static constexpr int kInviteTag = 1013;
    static constexpr int kRetryDialogKind = 13;
    static constexpr int kFailureText = 14;
    static constexpr float kButtonScale = 0.83f;
    static constexpr float kFirstButtonY = 320.f;
    static constexpr float kButtonSpacing = 10.f;
    static constexpr float kSlideSeconds = 0.3f;

    enum State { Idle = 0, FriendListWanted = 1, RecommandWanted = 2, InviteWanted = 3 };

    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<FriendMain> create();

    bool init() override;

    // Once, on the first frame: sorts the host friend text read at building into
    // FriendInfo's tables. An empty text leaves the tables as they were.
    void loadFriendDatas(float dt);
    // The three buttons and the back button (to the main menu).
    void mainMenuCallback(engine::Ref* sender) override;
    // Acts on the state: sends the friend list or recommendation request, or opens the
    // invitation screen.
    void sendReqs();
    void refreshCallback() override;
    using BaseLayer::tabCallback;
    // The retry dialog's answer: retry repeats the request, cancel leaves the hub idle.
    void tabCallback(int button, int kind) override;
    // The three-button menu and the back button together.
    void setButtonsEnable(bool enabled);

    // The invitation row of a host friend record: empty, id, nickname, avatar address.
    static std::vector<std::string> invitationRow(const std::vector<std::string>& record);

    [[nodiscard]] int getState() const { return state; }
    [[nodiscard]] engine::Menu* getMenu() const { return menu.get(); }
    [[nodiscard]] MyDialog* getDialog() const { return dialog.get(); }

private:
    void addButtons();
    void sendFriendList();
    void sendRecommandList();
    void openInvitations();
    void showRetryDialog();

    int state = Idle;
    std::string hostFriendText;
    engine::RefPtr<engine::Menu> menu;
    engine::RefPtr<MyDialog> dialog;

protected:
    friend struct engine::RefFactory;
    FriendMain() = default;
};

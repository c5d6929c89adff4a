#pragma once
// Friends to invite (screen 8): the player's host friends who do not play yet, five at first
// and five more at each press of the load-more entry, each row with a button that invites
// that friend through the host application; the host's status becomes a toast. The rows are
// kept for the process (friendDatas, see the entry rule in FriendScreenParts::keepLongerTable), and
// paging continues from the rows kept, so re-entering the screen never lists a friend twice.
// The back button returns to the friends hub.
//
// The screen owns its list and label through the tree; the members are handles onto them.

#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "ground/StringTable.h"
#include "ui/BaseLayer.h"

class MyListView;

class FriendInviteInside : public BaseLayer {
public:
    static constexpr int kInvitationSentText = 20;
    static constexpr int kFailureText = 14;
    static constexpr int kNobodyText = 29;
    static constexpr engine::Vec2 kNobodyPosition{330, 340};
    // No toast for a host status.
    static constexpr int kNoToast = -1;

    // The shown rows: empty, host account id, nickname, avatar address.
    static StringTable friendDatas;

    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<FriendInviteInside> create(const StringTable& rows);

    bool init() override;
    // Builds the list of friendDatas, or the notice when there is nobody to invite.
    void refreshCallback() override;
    // A row's button: an invitation of that friend, answered by a toast.
    void itemClickCallback(int index) override;
    using BaseLayer::itemClickCallback;
    // Appends the next five friends who do not play and rebuilds the list where it stood.
    void loadmoreCallback() override;
    // The back button, to the friends hub; ignored while loading.
    void mainMenuCallback(engine::Ref* sender) override;

    // The text number of the toast for an invitation's host status: 1 sent, 0 the failure
    // text, anything else kNoToast.
    static int toastText(int status);

    [[nodiscard]] int getPageNumber() const { return pageNumber; }
    [[nodiscard]] MyListView* getList() const { return list.get(); }
    [[nodiscard]] engine::Label* getNobodyLabel() const { return nobodyLabel.get(); }

private:
    [[nodiscard]] engine::RefPtr<MyListView> makeList() const;

    int pageNumber = 1;
    engine::RefPtr<MyListView> list;
    engine::RefPtr<engine::Label> nobodyLabel;

protected:
    friend struct engine::RefFactory;
    FriendInviteInside() = default;
};

#pragma once
// Recommended players (screen 6): the players the game server suggests, each row with a
// button that sends that player a friend request through the host application; the host's
// status becomes a toast. The rows are kept for the process (friendDatas, see the entry rule
// in FriendScreenParts::keepLongerTable). The back button returns to the friends hub.
//
// The screen owns its list through the tree; the member is a handle onto it.

#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "ground/StringTable.h"
#include "ui/BaseLayer.h"

class MyListView;

class FriendRecommand : public BaseLayer {
public:
    static constexpr int kRequestSentText = 19;
    static constexpr int kFailureText = 14;
    static constexpr int kNobodyText = 47;
    static constexpr engine::Vec2 kNobodyPosition{330, 340};

    // The shown rows (recommendation answer rows; field 1 the host account id).
    static StringTable friendDatas;

    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<FriendRecommand> create(const StringTable& rows);

    bool init() override;
    // Builds the list of friendDatas, or shows text 47 when nobody is recommended; called
    // once at the end of building.
    void refreshCallback() override;
    // A row's button: a friend request to that player, answered by a toast.
    void itemClickCallback(int index) override;
    using BaseLayer::itemClickCallback;
    // The back button, to the friends hub; ignored while loading.
    void mainMenuCallback(engine::Ref* sender) override;

    // The text number of the toast for a friend request's host status: 0 or 1 the request
    // went out, anything else the failure text.
    static int toastText(int status);

    [[nodiscard]] MyListView* getList() const { return list.get(); }
    [[nodiscard]] engine::Label* getNobodyLabel() const { return nobodyLabel.get(); }

private:
    engine::RefPtr<MyListView> list;
    engine::RefPtr<engine::Label> nobodyLabel;

protected:
    friend struct engine::RefFactory;
    FriendRecommand() = default;
};

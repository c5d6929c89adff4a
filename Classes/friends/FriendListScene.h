#pragma once
// The friend list (screen 5): the friends who play, with their game data from the server, in
// a scrolling list whose load-more entry fetches the next five friends and whose detail
// buttons open a friend's songs (screen 10). The shown rows are always every row fetched
// since the friends hub asked for the first page (MyHttpUtils::friendListDatas), and the
// paging state lives as long as those rows: a return from a friend's info continues with the
// next page instead of starting again at page 1, so no friend is listed twice.
//
// The screen owns its list, label and dialog through the tree; the members are handles.

#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "ground/StringTable.h"
#include "ui/BaseLayer.h"

class MyDialog;
class MyListView;

class FriendListScene : public BaseLayer {
public:
    // The z-order and tag of the screen's layer in its scene.
    static constexpr int kLayerZ = 554;
    static constexpr int kLayerTag = 554;
    static constexpr int kRetryDialogKind = 13;
    static constexpr int kFailureText = 14;
    static constexpr int kNobodyText = 23;
    static constexpr engine::Vec2 kNobodyPosition{270, 340};
    static constexpr float kClipBelowBand = 15.f;

    enum State { Idle = 0, DetailsWanted = 1, NextPageWanted = 2 };

    // Pages of FriendInfo::friendsInGame whose friends are in MyHttpUtils::friendListDatas:
    // 1 once the hub's first page has arrived, plus 1 for every answered load-more.
    static int pageNumber;

    // The passed rows are not used: the screen shows MyHttpUtils::friendListDatas.
    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<FriendListScene> create();

    bool init() override;

    // A row's detail button: fetches that friend's songs. Ignored while loading.
    void itemClickCallback(int index) override;
    using BaseLayer::itemClickCallback;
    // The load-more entry: fetches the next page. Ignored while loading.
    void loadmoreCallback() override;
    void sendReqs();
    void refreshCallback() override;
    using BaseLayer::tabCallback;
    // The retry dialog's answer: retry repeats the request of the state, cancel drops it.
    void tabCallback(int button, int kind) override;
    // The back button, to the friends hub; ignored while loading.
    void mainMenuCallback(engine::Ref* sender) override;
    // The back button and the list's touches together.
    void setButtonsEnable(bool enabled);

    [[nodiscard]] int getState() const { return state; }
    [[nodiscard]] const StringTable& getShownRows() const { return shownRows; }
    [[nodiscard]] MyListView* getList() const { return list.get(); }
    [[nodiscard]] engine::Label* getNobodyLabel() const { return nobodyLabel.get(); }
    [[nodiscard]] MyDialog* getDialog() const { return dialog.get(); }

private:
    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] engine::RefPtr<MyListView> makeList() const;
    void showFirstRows();
    void openFriendInfo();
    void showNextPage();
    void showRetryDialog();

    int state = Idle;
    int selected = 0;
    StringTable shownRows;
    engine::RefPtr<MyListView> list;
    engine::RefPtr<engine::Label> nobodyLabel;
    engine::RefPtr<MyDialog> dialog;

protected:
    friend struct engine::RefFactory;
    FriendListScene() = default;
};

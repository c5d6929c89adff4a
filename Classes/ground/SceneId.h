#pragma once
// Screen numbers: the plain ints GameApp::ChangeScene takes. Numbers not listed here name
// no screen.

struct SceneId {
    static constexpr int kMainMenu = 1;            // number only
    static constexpr int kChooseSong = 2;          // with rows
    static constexpr int kFriendMain = 4;          // number only
    static constexpr int kFriendList = 5;          // with rows
    static constexpr int kFriendRecommand = 6;     // with rows
    static constexpr int kFriendInviteInside = 8;  // with rows
    static constexpr int kFriendInfoList = 10;     // with rows
    static constexpr int kRankList = 13;           // with rows
    static constexpr int kGame = 17;               // with rows: the chosen song's row
    static constexpr int kHelp = 18;               // number only
    static constexpr int kCalibration = 19;        // number only
    static constexpr int kSettings = 20;           // number only
};

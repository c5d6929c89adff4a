#include "app/GameScreens.h"

#include "engine/nodes/Scene.h"
#include "friends/FriendInfoListScene.h"
#include "friends/FriendInviteInside.h"
#include "friends/FriendListScene.h"
#include "friends/FriendMain.h"
#include "friends/FriendRecommand.h"
#include "ground/SceneId.h"
#include "play/GameScene.h"
#include "screens/CalibrationScene.h"
#include "screens/ChooseSongScene.h"
#include "screens/Help.h"
#include "screens/MainMenuScene.h"
#include "screens/PlayerSettings.h"
#include "screens/RankListScene.h"
#include "screens/SettingsScene.h"

namespace GameScreens {

ScreenTable table() {
    ScreenTable screens;
    screens.plainScreens = {
        {SceneId::kMainMenu, &MainMenuScene::scene},
        {SceneId::kFriendMain, &FriendMain::scene},
        {SceneId::kHelp, &Help::scene},
        {SceneId::kCalibration, &CalibrationScene::scene},
        {SceneId::kSettings, &SettingsScene::scene},
    };
    screens.rowsScreens = {
        {SceneId::kChooseSong, &ChooseSongScene::scene},
        {SceneId::kFriendList, &FriendListScene::scene},
        {SceneId::kFriendRecommand, &FriendRecommand::scene},
        {SceneId::kFriendInviteInside, &FriendInviteInside::scene},
        {SceneId::kFriendInfoList, &FriendInfoListScene::scene},
        {SceneId::kRankList, &RankListScene::scene},
        {SceneId::kGame, &GameScene::scene},
    };
    screens.atLaunch = &PlayerSettings::applyAtLaunch;
    return screens;
}

}  // namespace GameScreens

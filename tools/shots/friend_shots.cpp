// Draws the friends area headless against a running game server and saves the pictures the
// README shows: the hub, the friend list with the players' avatars, one friend's results and
// the invitation list. The players are registered and graded through the game's own request
// client; the host's friends come from a host profile.
//   build/tools/shots/vonaro-friend-shots docs/screenshots http://127.0.0.1:PORT

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ShotStage.h"
#include "app/GameApp.h"
#include "app/SceneId.h"
#include "engine/director/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostProfile.h"
#include "engine/platform/HttpClient.h"
#include "engine/director/ProfileHostBridge.h"
#include "engine/platform/Settings.h"
#include "friends/FriendListScene.h"
#include "friends/FriendMain.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/PlayerKeyStore.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "ui/Loading.h"
#include "ui/MyListView.h"

namespace {

constexpr auto kGuard = std::chrono::seconds(30);
constexpr int kPlayer = 880000;

struct Player {
    int hostId;
    const char* nickname;
    long long score;  // one game's score, 0 for none
};
const Player kFriendsWhoPlay[] = {{880001, "晨风", 18640}, {880002, "小鹿", 15210}, {880003, "阿杰", 12800},
                                  {880004, "星河", 9930},  {880005, "柚子", 7420},  {880006, "木木", 0}};
const char* const kFriendsOutside[] = {"南风", "白桃", "夜航", "青柠", "小舟", "半夏", "松果"};
// Songs of the server's catalogue that the first friend has played.
const std::pair<const char*, long long> kFirstFriendSongs[] = {{"1", 9230}, {"3", 18640}};

// Runs a frame, then waits until every request sent so far has its answer, so the next
// frame delivers them.
void frameAndAnswers() {
    ShotStage::frames(1);
    engine::HttpClient::instance().waitUntilIdle();
}

// Runs frames until `done` holds.
bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (!done() && std::chrono::steady_clock::now() < deadline) frameAndAnswers();
    return done();
}

// Runs `count` frames, answers delivered as they come.
void settle(int count) {
    for (int i = 0; i < count; ++i) frameAndAnswers();
}

bool send() {
    MyHttpUtils::shareMyHttpUtils()->sendRequest();
    return runUntil([] { return MyHttpUtils::s_pIsThreadEnd; }) && NetDatas::retValue == 0;
}

// Registers the player as the main menu does: the key the answer issues becomes the one the
// player's own calls (the grades saved next) carry.
std::string registerPlayer(int hostId, const std::string& nickname) {
    UserInfo::userInfo.clear();
    RequestCatalog::prepareUserId(hostId, nickname, "", 0, PlayerKeyStore::stored(hostId));
    if (!send() || UserInfo::userInfo.empty()) return "";
    PlayerKeyStore::adopt(hostId, UserInfo::userInfo);
    return UserInfo::userInfo.front()[0];
}

bool saveGrade(const std::string& uid, const char* songId, long long score) {
    RequestCatalog::Grade grade;
    grade.uid = uid;
    grade.songId = songId;
    grade.maxScore = score;
    RequestCatalog::prepareSaveGrade(grade);
    return send();
}

// The server's texts, its players and their grades, and the player's own user row.
bool prepareServer() {
    RequestCatalog::prepareProbe();
    if (!send()) return false;
    RequestCatalog::prepareSysData();
    if (!send()) return false;
    for (const Player& player : kFriendsWhoPlay) {
        const std::string uid = registerPlayer(player.hostId, player.nickname);
        if (uid.empty()) return false;
        if (player.score > 0 && !saveGrade(uid, "3", player.score)) return false;
        if (player.hostId != kFriendsWhoPlay[0].hostId) continue;
        for (const auto& [song, score] : kFirstFriendSongs)
            if (!saveGrade(uid, song, score)) return false;
    }
    const std::string own = registerPlayer(kPlayer, "我");
    UserInfo::userInfo.clear();
    RequestCatalog::prepareUserInfo(own);
    return !own.empty() && send();
}

bool installProfile() {
    std::string text = "uid = " + std::to_string(kPlayer) + "\nnickname = 我\n";
    for (const Player& player : kFriendsWhoPlay)
        text += "friend = " + std::to_string(player.hostId) + " | " + player.nickname + " | | 1\n";
    int id = 890001;
    for (const char* name : kFriendsOutside) text += "friend = " + std::to_string(id++) + " | " + name + " | | 0\n";
    std::string error;
    std::optional<engine::HostProfile> profile = engine::HostProfile::parse(text, error);
    if (!profile) {
        std::fprintf(stderr, "profile: %s\n", error.c_str());
        return false;
    }
    engine::HostBridge::install(std::make_unique<engine::ProfileHostBridge>(*profile));
    return true;
}

engine::Node* runningLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
}

void tapNode(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    ShotStage::tap(node.convertToWorldSpace({size.width / 2, size.height / 2}));
}

// Taps the hub's button `tag` once the buttons have slid in.
bool tapHubButton(int tag) {
    GameApp::ChangeScene(SceneId::kFriendMain);
    settle(30);
    auto* hub = dynamic_cast<FriendMain*>(runningLayer());
    engine::Node* button = hub ? hub->getMenu()->getChildByTag(tag) : nullptr;
    if (!button) return false;
    tapNode(*button);
    return true;
}

// The first row button of the friend list.
engine::Node* firstDetailButton() {
    auto* screen = dynamic_cast<FriendListScene*>(runningLayer());
    if (!screen || !screen->getList()) return nullptr;
    for (const auto& row : screen->getList()->getChildren())
        for (const auto& part : row->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(part.get()))
                if (!menu->getChildren().empty()) return menu->getChildren().front().get();
    return nullptr;
}

bool drawAll(ShotStage& stage) {
    if (!prepareServer() || !installProfile()) return false;
    GameApp::ChangeScene(SceneId::kFriendMain);
    settle(40);
    bool saved = stage.save("friends-hub.png");

    if (!tapHubButton(FriendMain::kFriendListTag) ||
        !runUntil([] { return GameApp::runningSceneId() == SceneId::kFriendList; }))
        return false;
    settle(60);  // the avatars arrive
    saved = stage.save("friends-list.png") && saved;

    engine::Node* detail = firstDetailButton();
    if (!detail) return false;
    tapNode(*detail);
    if (!runUntil([] { return GameApp::runningSceneId() == SceneId::kFriendInfoList; })) return false;
    settle(60);
    saved = stage.save("friends-info.png") && saved;

    if (!tapHubButton(FriendMain::kInviteTag) ||
        !runUntil([] { return GameApp::runningSceneId() == SceneId::kFriendInviteInside; }))
        return false;
    settle(10);
    return stage.save("friends-invite.png") && saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vonaro-friend-shots OUT_DIR SERVER_URL\n");
        return 2;
    }
    engine::Settings::instance().setServerBase(argv[2]);
    // The avatars are cached in a folder of this run's own.
    char cacheDir[] = "/tmp/vonaro-friend-shots-XXXXXX";
    if (!::mkdtemp(cacheDir)) return 1;
    engine::Settings::instance().setCacheDir(std::string(cacheDir) + "/");
    ShotStage stage(argv[1]);
    if (!stage.ready()) return 1;

    const bool saved = drawAll(stage);
    if (!saved) {
        std::fprintf(stderr,
                     "vonaro-friend-shots: a step failed (is a server started with --no-require-replay at %s?)\n",
                     argv[2]);
    }
    return saved ? 0 : 1;
}

// Draws the friends area headless against a running game server and saves the pictures the
// README and the contact sheet show: the hub, the friend list with the players' avatars, one
// friend's results, the recommended players with theirs and the invitation list. The players
// are registered and graded through the game's own request client; the host's friends come
// from a host profile. With AVATAR_DIR the players' avatars are its pictures (in name order,
// one for each player in turn; the contact sheet gives 4:3 photos, as a phone's camera takes
// them), served on a loopback port of the tool's own; without it, the server's own pictures.
//   build/tools/shots/vonaro-friend-shots docs/screenshots http://127.0.0.1:PORT [AVATAR_DIR]

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ServerSteps.h"
#include "ShotStage.h"
#include "engine/director/ProfileHostBridge.h"
#include "engine/nodes/Menu.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostProfile.h"
#include "engine/platform/Settings.h"
#include "friends/FriendListScene.h"
#include "friends/FriendMain.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "support/LocalHttpServer.h"
#include "ui/MyListView.h"

namespace {

using serversteps::registerPlayer;
using serversteps::runningLayer;
using serversteps::runUntil;
using serversteps::send;
using serversteps::settle;
using serversteps::tapNode;

constexpr int kPlayer = 880000;

struct Player {
    int hostId;
    const char* nickname;
    long long score;  // one game's score, 0 for none
};
const Player kFriendsWhoPlay[] = {{880001, "晨风", 18640}, {880002, "小鹿", 15210}, {880003, "阿杰", 12800},
                                  {880004, "星河", 9930},  {880005, "柚子", 7420},  {880006, "木木", 0}};
// Players who are not the host's friends: the server recommends them.
const Player kStrangers[] = {{880101, "远山", 21500}, {880102, "小雨", 16800}, {880103, "橙子", 11200},
                             {880104, "阿木", 6300}};
const char* const kFriendsOutside[] = {"南风", "白桃", "夜航", "青柠", "小舟", "半夏", "松果"};
// Songs of the server's catalogue that the first friend has played.
const std::pair<const char*, long long> kFirstFriendSongs[] = {{"1", 9230}, {"3", 18640}};
// Serves the pictures of a folder, in name order, at "/avatar?id=N" (N from 1) on a loopback
// port; the game keys its avatar cache by what follows the last "=".
class AvatarFolder {
public:
    explicit AvatarFolder(const std::filesystem::path& folder) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) files_.push_back(entry.path());
        std::sort(files_.begin(), files_.end());
        server_ = std::make_unique<testsupport::LocalHttpServer>(
            [this](const testsupport::RecordedRequest& request) { return answer(request); });
    }
    [[nodiscard]] bool empty() const { return files_.empty(); }
    // The address of the picture for the `n`th player (from 0), the pictures taken in turn.
    [[nodiscard]] std::string address(std::size_t n) const {
        return server_->url("/avatar?id=" + std::to_string(n % files_.size() + 1));
    }

private:
    testsupport::Reply answer(const testsupport::RecordedRequest& request) const {
        const std::string prefix = "/avatar?id=";
        if (request.target.rfind(prefix, 0) != 0) return testsupport::Reply::answer(404, "");
        const std::size_t n = std::strtoul(request.target.c_str() + prefix.size(), nullptr, 10);
        if (n < 1 || n > files_.size()) return testsupport::Reply::answer(404, "");
        std::ifstream in(files_[n - 1], std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return testsupport::Reply::answer(200, bytes.str());
    }

    std::vector<std::filesystem::path> files_;
    std::unique_ptr<testsupport::LocalHttpServer> server_;
};

// The avatars' folder, when one was given.
const AvatarFolder* avatarFolder = nullptr;

bool saveGrade(const std::string& uid, const char* songId, long long score) {
    RequestCatalog::Grade grade;
    grade.uid = uid;
    grade.songId = songId;
    grade.maxScore = score;
    RequestCatalog::prepareSaveGrade(grade);
    return send();
}

// Registers `player` with the next avatar and saves its one game; its game id, or "".
std::string addPlayer(const Player& player, std::size_t& avatars) {
    const std::string avatar = avatarFolder ? avatarFolder->address(avatars++) : "";
    const std::string uid = registerPlayer(player.hostId, player.nickname, avatar);
    if (uid.empty() || (player.score > 0 && !saveGrade(uid, "3", player.score))) return "";
    return uid;
}

// The server's texts, its players and their grades, and the player's own user row.
bool prepareServer() {
    if (!serversteps::loadTexts()) return false;
    std::size_t avatars = 0;
    for (const Player& player : kFriendsWhoPlay) {
        const std::string uid = addPlayer(player, avatars);
        if (uid.empty()) return false;
        if (player.hostId != kFriendsWhoPlay[0].hostId) continue;
        for (const auto& [song, score] : kFirstFriendSongs)
            if (!saveGrade(uid, song, score)) return false;
    }
    for (const Player& player : kStrangers)
        if (addPlayer(player, avatars).empty()) return false;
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

    if (!tapHubButton(FriendMain::kRecommandTag) ||
        !runUntil([] { return GameApp::runningSceneId() == SceneId::kFriendRecommand; }))
        return false;
    settle(60);  // the avatars arrive
    saved = stage.save("friends-recommend.png") && saved;

    if (!tapHubButton(FriendMain::kInviteTag) ||
        !runUntil([] { return GameApp::runningSceneId() == SceneId::kFriendInviteInside; }))
        return false;
    settle(10);
    return stage.save("friends-invite.png") && saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: vonaro-friend-shots OUT_DIR SERVER_URL [AVATAR_DIR]\n");
        return 2;
    }
    std::optional<AvatarFolder> avatars;
    if (argc == 4) {
        std::error_code error;
        if (!std::filesystem::is_directory(argv[3], error) || (avatars.emplace(argv[3]), avatars->empty())) {
            std::fprintf(stderr, "vonaro-friend-shots: %s holds no pictures\n", argv[3]);
            return 2;
        }
        avatarFolder = &*avatars;
    }
    engine::Settings::instance().setServerBase(argv[2]);
    bool saved = false;
    {
        const serversteps::RunFolder folder("vonaro-friend-shots");
        if (!folder.ready()) return 1;
        ShotStage stage(argv[1]);
        saved = stage.ready() && drawAll(stage);
    }
    if (!saved) {
        std::fprintf(stderr,
                     "vonaro-friend-shots: a step failed (is a server started with --no-require-replay at %s?)\n",
                     argv[2]);
    }
    return saved ? 0 : 1;
}

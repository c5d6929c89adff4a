/*
 * Drives the game from a tool by alternating frames with waits for the network. runUntil and
 * settle repeat frameAndAnswers, and send builds on runUntil. Requests go through shared state: a
 * RequestCatalog call prepares one, send issues it, and the results are read from NetDatas and
 * UserInfo, so each prepared request must be sent before the next is prepared.
 */
#include "ServerSteps.h"

#include <stdlib.h>

#include <filesystem>


#include "ShotStage.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/PlayerKeyStore.h"
#include "net/RequestCatalog.h"
#include "net/SongDownloader.h"
#include "net/UserInfo.h"

namespace serversteps {

RunFolder::RunFolder(const std::string& tool) {
    std::string pattern = "/tmp/" + tool + "-XXXXXX";
    // mkdtemp replaces the X's in place, hence the writable buffer; on failure path_ stays empty.
    if (!::mkdtemp(pattern.data())) return;
    path_ = pattern;
    engine::Settings& settings = engine::Settings::instance();
    settings.setCacheDir(path_ + "/");
    settings.setDataDir(path_ + "/");
}

RunFolder::~RunFolder() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (ready()) std::filesystem::remove_all(path_, ignored);
}

void frameAndAnswers() {
    ShotStage::frames(1);
    engine::HttpClient::instance().waitUntilIdle();
    SongDownloader::waitUntilSettled(kGuard);
}

bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (!done() && std::chrono::steady_clock::now() < deadline) frameAndAnswers();
    // Asked again so that a condition met in the last frame counts; `done` must therefore bear
    // repeated calls.
    return done();
}

void settle(int count) {
    for (int i = 0; i < count; ++i) frameAndAnswers();
}

bool send() {
    MyHttpUtils::shareMyHttpUtils()->sendRequest();
    // The result code is read only once the request has ended.
    return runUntil([] { return MyHttpUtils::s_pIsThreadEnd; }) && NetDatas::retValue == 0;
}

bool loadTexts() {
    RequestCatalog::prepareProbe();
    if (!send()) return false;
    RequestCatalog::prepareSysData();
    return send();
}

std::string registerPlayer(int hostId, const std::string& nickname, const std::string& avatarUrl) {
    // Rows left by an earlier player would otherwise pass for this registration's answer.
    UserInfo::userInfo.clear();
    RequestCatalog::prepareUserId(hostId, nickname, avatarUrl, 0, PlayerKeyStore::stored(hostId));
    if (!send() || UserInfo::userInfo.empty()) return "";
    PlayerKeyStore::adopt(hostId, UserInfo::userInfo);
    return UserInfo::userInfo.front()[0];
}

engine::Node* runningLayer() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
}

void tapNode(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    // Half the size is the centre in the node's own coordinates, whatever its position on screen.
    ShotStage::tap(node.convertToWorldSpace({size.width / 2, size.height / 2}));
}

}  // namespace serversteps

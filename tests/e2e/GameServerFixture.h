#pragma once
// A game fixture talking to a real vonaro-server: the server runs on a free port with a fresh
// data folder, the client points at it and has taken the probe, and helpers send requests the
// way the screens do and wait for their answers.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "ground/GlobalData.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/UserInfo.h"
#include "support/GameTestFixture.h"
#include "support/TempFolder.h"
#include "support/TestPlayers.h"

class GameServerFixture : public GameTestFixture {
protected:
    static constexpr auto kGuard = std::chrono::seconds(30);
    static constexpr const char* kSongId = "3";

    void SetUp() override {
        GameTestFixture::SetUp();
        serverData = std::make_unique<TempFolder>();
        server = std::make_unique<e2e::ServerProcess>(serverData->path(), 60, serverArgs());
        ASSERT_TRUE(server->started()) << "the server did not start:\n" << server->output();
        engine::Settings::instance().setServerBase(server->base());
        for (int i = 0; i <= 30; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "text " + std::to_string(i)});
        launchGame();
        // As the main menu's start-up chain begins: the probe teaches the client the text
        // to cut out of every later answer.
        RequestCatalog::prepareProbe();
        ASSERT_TRUE(send()) << server->output();
    }
    void TearDown() override {
        // The game first, so that its client closes its connections before the server stops.
        GameTestFixture::TearDown();
        server.reset();
    }

    // The server's command line after its address and data folder: by default a server that
    // also saves grades without a replay (saveGrade's plain grades) and ranks the built-in
    // player's games, which these tests play.
    [[nodiscard]] virtual std::vector<std::string> serverArgs() const {
        return {"--no-require-replay", "--allow-autoplay"};
    }

    // Runs frames, each followed by the end of every transfer it started, until `done` holds;
    // false when the guard runs out first.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kGuard;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            frames(1);
            engine::HttpClient::instance().waitUntilIdle();
        }
        return done();
    }
    // Sends the prepared request and runs frames until its answer has been handled.
    bool send() {
        MyHttpUtils::shareMyHttpUtils()->sendRequest();
        return runUntil([] { return MyHttpUtils::s_pIsThreadEnd; }) && NetDatas::retValue == 0;
    }
    // Registers host account `hostId`; returns its game server id ("" when refused). The user
    // row is then that player's.
    std::string registerPlayer(long long hostId, const std::string& nickname, const std::string& avatar = "") {
        UserInfo::userInfo.clear();
        RequestCatalog::prepareUserId(hostId, nickname, avatar, 0, TestPlayers::keyFor(hostId));
        if (!send()) return "";
        return players.registered(hostId);
    }
    // Saves a grade of `score` on song kSongId for player `uid`.
    bool saveGrade(const std::string& uid, long long score) {
        players.actAs(uid);
        RequestCatalog::Grade grade;
        grade.uid = uid;
        grade.songId = kSongId;
        grade.maxScore = score;
        RequestCatalog::prepareSaveGrade(grade);
        return send();
    }

    TestPlayers players;
    std::unique_ptr<TempFolder> serverData;
    std::unique_ptr<e2e::ServerProcess> server;
};

// A song that only the game server has, end to end against the real vonaro-server: the
// player registers and asks for the songs through the request client, the chooser marks the
// server's song, asks to download it, fetches both files with the percentage rising, drops
// the mark after the rebuild, and the built-in player then plays it to its result. A song cut
// at 40 % asks to be finished and resumes from there.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ServerProcess.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/platform/Settings.h"
#include "net/DownloadBean.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/SongDownloader.h"
#include "net/UserInfo.h"
#include "support/TestPlayers.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "screens/ChooseSongScene.h"
#include "screens/SongItem.h"
#include "support/GameTestFixture.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(120);
const std::string kContent = VONARO_SOURCE_DIR "/server/content/";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

float arcX(float d) { return d >= 240.f ? -200.f * (1.f - (d - 240.f) / 240.f) : -200.f * d / 240.f; }

}  // namespace

class SongDownloadEndToEndTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        if (e2e::ServerProcess::binary().empty()) GTEST_SKIP() << "this build has no game server";
        server = std::make_unique<e2e::ServerProcess>(dataDir() + "server", 60, std::vector<std::string>{"--allow-autoplay"});
        ASSERT_TRUE(server->started()) << server->output();
        engine::Settings::instance().setServerBase(server->base());
        GameScene::clearLastResult();
        MyHttpUtils::songDatas.clear();
        UserInfo::userInfo.clear();
        // As the main menu does: the probe first (it teaches the parser what to cut out of
        // every later answer), then the texts, the registration and the player's songs.
        ask([] { RequestCatalog::prepareProbe(); });
        ask([] { RequestCatalog::prepareSysData(); });
        ask([] { RequestCatalog::prepareUserId(4242, "tester", "http://127.0.0.1/a.png", 5); });
        const std::string uid = TestPlayers().registered(4242);
        ASSERT_FALSE(uid.empty());
        ask([uid] { RequestCatalog::prepareUserSongs(uid); });
        ASSERT_FALSE(MyHttpUtils::songDatas.empty());
    }

    void TearDown() override {
        EXPECT_TRUE(SongDownloader::waitUntilIdle(kWaitLimit));
        MyHttpUtils::songDatas.clear();
        UserInfo::userInfo.clear();
        server.reset();
        GameTestFixture::TearDown();
    }

    // Sends one request through the request client and runs frames until it has ended.
    template <class Prepare>
    void ask(Prepare prepare) {
        prepare();
        MyHttpUtils::shareMyHttpUtils()->sendRequest();
        ASSERT_TRUE(framesUntil([] { return MyHttpUtils::s_pIsThreadEnd; }));
        ASSERT_EQ(NetDatas::retValue.load(), 0);
    }

    template <class Condition>
    bool framesUntil(Condition done) {
        const auto limit = std::chrono::steady_clock::now() + kWaitLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            frames(1);
            std::this_thread::yield();
        }
        return true;
    }

    [[nodiscard]] ChooseSongScene* chooser() const { return dynamic_cast<ChooseSongScene*>(runningLayer()); }

    // Index of the first song of the table that is not packaged.
    [[nodiscard]] int serverSong() const {
        const StringTable& songs = chooser()->getSongTable();
        for (std::size_t i = 0; i < songs.size(); ++i) {
            if (songs[i].size() > 11 && songs[i][11] != "5") return static_cast<int>(i);
        }
        return -1;
    }
    [[nodiscard]] engine::Vec2 onItem(int i) const {
        SongList* list = chooser()->getSongList();
        const float d = list->getPositionY() - static_cast<float>(i) * list->getPitch();
        return {list->getPositionX() + arcX(d) - 10.f, d};
    }
    // Then frames run until the sizes of the song's files, found off the render thread, have
    // been acted on (a choice to play switches the scene in the frame after).
    void choose(int i) {
        tap(onItem(i));
        advance(0.3f);
        tap(onItem(i));
        frames(1);
        if (!chooser() || !chooser()->isCheckingSizes()) return;
        ASSERT_TRUE(framesUntil([this] { return !chooser()->isCheckingSizes(); }));
        frames(1);
    }
    [[nodiscard]] int shownPercent() const {
        Loading* loading = chooser()->getDownloadLoading();
        if (!loading || !loading->isVisible() || !loading->getCounter()) return -1;
        return std::atoi(loading->getCounter()->getString().c_str());
    }
    // Accepts the open download dialog and runs frames until the carousel is rebuilt; the
    // percentages the indicator showed meanwhile.
    std::vector<int> downloadAccepted() {
        std::vector<int> shown;
        // Held, so a new list cannot be made at its address and pass for it.
        const engine::RefPtr<SongList> before(chooser()->getSongList());
        tap({300.f, 200.f});
        EXPECT_TRUE(framesUntil([&] {
            if (shownPercent() >= 0 && (shown.empty() || shown.back() != shownPercent())) shown.push_back(shownPercent());
            return chooser()->getSongList() != before.get();
        }));
        return shown;
    }

    std::unique_ptr<e2e::ServerProcess> server;
};

TEST_F(SongDownloadEndToEndTest, ASongOnlyTheServerHasIsDownloadedUnmarkedAndPlayedToItsResult) {
    runLayer(ChooseSongScene::create({}));
    const int song = serverSong();
    ASSERT_GE(song, 0) << "the server offers a song of its own";
    const std::vector<std::string> row = chooser()->getSongTable()[static_cast<std::size_t>(song)];
    ASSERT_NE(dynamic_cast<SongItem*>(chooser()->getSongList()->getItem(song))->getMark(), nullptr);

    choose(song);
    ASSERT_NE(chooser()->getDialog(), nullptr);
    EXPECT_EQ(chooser()->getDialog()->getKind(), ChooseSongScene::kDownloadKind);
    const std::vector<int> shown = downloadAccepted();
    ASSERT_FALSE(shown.empty());
    // Each file's percentage only rises: it drops at most once, where the game data file
    // starts after the music file.
    int drops = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] < shown[i - 1]) ++drops;
    }
    EXPECT_LE(drops, 1) << ::testing::PrintToString(shown);
    EXPECT_EQ(readFile(cacheDir() + row[2]), readFile(kContent + row[2]));
    EXPECT_EQ(readFile(cacheDir() + row[3]), readFile(kContent + row[3]));
    EXPECT_EQ(dynamic_cast<SongItem*>(chooser()->getSongList()->getItem(song))->getMark(), nullptr);

    choose(song);
    ASSERT_NE(dynamic_cast<GameScene*>(runningLayer()), nullptr);
    EXPECT_EQ(GameScene::songData.front(), row);
    ASSERT_TRUE(AutoPlayer::attachToRunningScene());
    ASSERT_TRUE(framesUntil([] { return GameScene::lastResult().has_value(); }));
    EXPECT_TRUE(GameScene::lastResult()->win) << GameScene::lastResult()->describe();
}

TEST_F(SongDownloadEndToEndTest, ASongCutAtFortyPercentAsksToFinishAndResumesFromThere) {
    runLayer(ChooseSongScene::create({}));
    const int song = serverSong();
    ASSERT_GE(song, 0);
    const std::vector<std::string> row = chooser()->getSongTable()[static_cast<std::size_t>(song)];
    const std::string music = readFile(kContent + row[2]);
    std::ofstream(cacheDir() + row[2], std::ios::binary) << music.substr(0, music.size() * 2 / 5);

    choose(song);
    ASSERT_NE(chooser()->getDialog(), nullptr);
    EXPECT_EQ(chooser()->getDialog()->getKind(), ChooseSongScene::kFinishKind);
    const std::vector<int> shown = downloadAccepted();
    ASSERT_FALSE(shown.empty());
    // The music file's percentages start at 40; the game data file's come after 100.
    const auto firstHundred = std::find(shown.begin(), shown.end(), 100);
    for (auto it = shown.begin(); it != firstHundred; ++it) {
        if (*it != 0) {
            EXPECT_GE(*it, 39) << "the resumed music file continues from 40 %";
        }
    }
    EXPECT_EQ(readFile(cacheDir() + row[2]), music);
}

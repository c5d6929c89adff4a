// The song chooser: its panel, the packaged songs that play at once, the file check against
// the resource server, the download of a song only the server has (music file, then game
// data file) with its dialogs, its percentage, Back and the restart, and its failures.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/director/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/DownloadBean.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/SongDownloader.h"
#include "net/UserInfo.h"
#include "play/GameScene.h"
#include "play/PlayRunner.h"
#include "screens/ChooseSongScene.h"
#include "screens/Help.h"
#include "screens/MainMenuScene.h"
#include "screens/SongItem.h"
#include "support/FaultyFileServer.h"
#include "support/GameTestFixture.h"
#include "support/HostileServer.h"
#include "support/LocalHttpServer.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"

using engine::Vec2;
using testsupport::Fault;
using testsupport::FaultyFileServer;
using testsupport::FileRequest;

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(60);

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

constexpr int kTextCount = 49;

// Text number i reads "text i" in Chinese-width characters.
void fillTexts() {
    for (int i = 0; i < kTextCount; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "文字" + std::to_string(i)});
}

float arcX(float d) { return d >= 240.f ? -200.f * (1.f - (d - 240.f) / 240.f) : -200.f * d / 240.f; }

}  // namespace

class ChooseSongSceneTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        fillTexts();
        packaged = PlayRunner::packagedSongs();
        ASSERT_GE(packaged.size(), 1u);
        // The server's song is a packaged one's files under other names.
        const std::vector<std::string>& source = packaged.front();
        music = readFile(std::string(VONARO_TEST_RESOURCES) + "/songs/" + source[2]);
        data = readFile(std::string(VONARO_TEST_RESOURCES) + "/songs/" + source[3]);
        ASSERT_FALSE(music.empty());
        ASSERT_FALSE(data.empty());
        server.addFile("srv.mp3", music);
        server.addFile("srv.dat", data);
        engine::Settings::instance().setServerBase(server.base());
        serverSong = source;
        serverSong[0] = "77";
        serverSong[1] = "服务器歌";
        serverSong[2] = "srv.mp3";
        serverSong[3] = "srv.dat";
        serverSong[11] = "0";
    }

    void TearDown() override {
        server.release();
        EXPECT_TRUE(SongDownloader::waitUntilIdle(kWaitLimit));
        MyHttpUtils::songDatas.clear();
        UserInfo::userInfo.clear();
        GameTestFixture::TearDown();
    }

    ChooseSongScene* open(const StringTable& songs) {
        MyHttpUtils::songDatas = songs;
        runLayer(ChooseSongScene::create({}));
        return chooser();
    }
    [[nodiscard]] ChooseSongScene* chooser() const { return dynamic_cast<ChooseSongScene*>(runningLayer()); }

    // A point inside carousel item i where it stands now.
    [[nodiscard]] Vec2 onItem(int i) const {
        SongList* list = chooser()->getSongList();
        const float d = list->getPositionY() - static_cast<float>(i) * list->getPitch();
        return {list->getPositionX() + arcX(d) - 10.f, d};
    }
    // The first byte count at which the indicator shows `percent` for the music file. A
    // transfer held there shows that percent only once every byte before the hold has
    // arrived: fewer bytes show less, so a test never acts on a transfer still reading.
    [[nodiscard]] std::int64_t bytesForPercent(int percent) const {
        const auto size = static_cast<std::int64_t>(music.size());
        return (size * percent + 99) / 100;
    }
    [[nodiscard]] static std::string heldText() { return std::to_string(kHeldPercent) + ":"; }
    static constexpr int kHeldPercent = 5;

    // The first tap centres song i, the second chooses it; then frames run until the sizes
    // of its files, found off the render thread, have been acted on.
    void choose(int i) {
        tap(onItem(i));
        advance(0.3f);
        tap(onItem(i));
        frames(1);
        if (onPlayScreen() || !chooser()->isCheckingSizes()) return;
        ASSERT_TRUE(framesUntil([this] { return !chooser()->isCheckingSizes(); }));
        frames(1);  // a choice to play switches the scene in the next frame
    }
    void answerDialog(int button) {
        MyDialog* dialog = chooser()->getDialog();
        ASSERT_NE(dialog, nullptr);
        tap({400.f + (button == 1 ? -100.f : 100.f), 200.f});
        frames(1);
    }
    [[nodiscard]] int dialogText() const {
        MyDialog* dialog = chooser()->getDialog();
        if (!dialog || dialog->getLines().empty()) return -1;
        for (int i = 0; i < kTextCount; ++i) {
            if (dialog->getLines().front()->getString() == GlobalData::text(i)) return i;
        }
        return -1;
    }
    // Runs frames until `done` holds (bounded by a generous limit, never by a sleep).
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
    // The carousel shown now, held so that a list made later cannot be made at its address
    // and pass for it. Taken before the step that may rebuild it: a short download can end,
    // and rebuild the carousel, in that step's own frame.
    [[nodiscard]] engine::RefPtr<SongList> shownCarousel() const {
        return engine::RefPtr<SongList>(chooser()->getSongList());
    }
    bool framesUntilCarouselReplaces(const engine::RefPtr<SongList>& shown) {
        return framesUntil([&] { return chooser()->getSongList() != shown.get(); });
    }
    [[nodiscard]] std::string counterText() const {
        Loading* loading = chooser()->getDownloadLoading();
        return loading && loading->getCounter() ? loading->getCounter()->getString() : std::string();
    }
    [[nodiscard]] std::vector<FileRequest> gets(const std::string& name) const {
        std::vector<FileRequest> found;
        for (const FileRequest& request : server.requests()) {
            if (request.method == "GET" && request.path == std::string(SongDownloader::kResourcePath) + name) {
                found.push_back(request);
            }
        }
        return found;
    }
    [[nodiscard]] bool buttonsEnabled() const {
        return chooser()->getBackMenu()->isEnabled() && chooser()->getSongList()->isEnabled();
    }
    [[nodiscard]] bool onPlayScreen() const { return dynamic_cast<GameScene*>(runningLayer()) != nullptr; }

    FaultyFileServer server;
    StringTable packaged;
    std::vector<std::string> serverSong;
    std::string music;
    std::string data;
};

TEST_F(ChooseSongSceneTest, ThePanelShowsTheSongStandingOutWithItsRecordsAndMedals) {
    std::vector<std::string> first = packaged.front();
    std::vector<std::string> second = packaged.front();
    second[1] = "第二";
    second[4] = "副行";
    second[5] = "12345";
    second[6] = "-1";
    second[7] = "3";
    second[8] = "2";
    second[9] = "3";
    second[10] = "0";
    open({first, second});
    ChooseSongScene* screen = chooser();
    ASSERT_NE(screen->getSongList(), nullptr);
    EXPECT_EQ(screen->getPanelRow(), second) << "with two rows the panel starts on row 1";
    EXPECT_EQ(screen->getTitleLabel()->getString(), "第二");
    EXPECT_TRUE(screen->getTitleLabel()->isVisible());
    EXPECT_EQ(screen->getSecondLine()->getString(), "副行");
    EXPECT_TRUE(screen->getValue(0)->isVisible());
    EXPECT_EQ(screen->getValue(0)->getString(), "12345");
    EXPECT_TRUE(screen->getValue(1)->isVisible());
    EXPECT_EQ(screen->getValue(1)->getString(), "0") << "no record shows 0";
    EXPECT_EQ(screen->getValue(2)->getString(), "3");
    // Medals: score "2" shown first, combo "3" hidden, hits "0" shown second, 70 apart.
    const float captionWidth = screen->getMedalCaption()->getContentSize().width;
    EXPECT_TRUE(screen->getMedalCaption()->isVisible());
    EXPECT_TRUE(screen->getMedal(0)->isVisible());
    EXPECT_FALSE(screen->getMedal(1)->isVisible());
    EXPECT_TRUE(screen->getMedal(2)->isVisible());
    EXPECT_FLOAT_EQ(screen->getMedal(0)->getPositionX(), captionWidth);
    EXPECT_FLOAT_EQ(screen->getMedal(2)->getPositionX(), captionWidth + 70.f);
    EXPECT_FLOAT_EQ(screen->getMedal(2)->getPositionY(), -25.f);

    second[8] = second[9] = second[10] = "3";
    open({second});
    EXPECT_FALSE(chooser()->getMedalCaption()->isVisible()) << "no medal, no caption";

    // A long title shrinks to stay inside the panel (384 points wide around x 250).
    second[1] = "一首名字非常非常长的歌曲一直写到面板外面去了";
    open({second});
    const engine::Label* title = chooser()->getTitleLabel();
    EXPECT_LT(title->getScale(), 1.f);
    EXPECT_LE(title->getContentSize().width * title->getScale(), 330.01f);
}

TEST_F(ChooseSongSceneTest, APackagedSongPlaysAtOnceWithoutTheServer) {
    open({packaged.front(), serverSong});
    choose(0);
    ASSERT_TRUE(onPlayScreen());
    EXPECT_EQ(GameScene::songData.front(), packaged.front());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(engine::AudioEngine::instance().isBackgroundMusicPlaying());
}

TEST_F(ChooseSongSceneTest, ASongOnlyTheServerHasIsMarkedDownloadedWithItsPercentAndThenPlayed) {
    open({packaged.front(), serverSong});
    auto* item = dynamic_cast<SongItem*>(chooser()->getSongList()->getItem(1));
    ASSERT_NE(item->getMark(), nullptr);
    const std::int64_t stallAt = static_cast<std::int64_t>(music.size()) * 2 / 5;
    server.setPlan([stallAt](const FileRequest& request) {
        return request.method == "GET" && request.path.find("srv.mp3") != std::string::npos
                   ? Fault{Fault::Kind::StallAfter, stallAt, 200}
                   : Fault{};
    });
    choose(1);
    EXPECT_EQ(dialogText(), 6);
    EXPECT_EQ(chooser()->getDialog()->getKind(), ChooseSongScene::kDownloadKind);
    EXPECT_FALSE(buttonsEnabled());
    const engine::RefPtr<SongList> shown = shownCarousel();
    answerDialog(1);
    EXPECT_EQ(chooser()->getPendingAction(), ChooseSongScene::kDownloadMissing);
    const std::string forty = std::to_string(stallAt * 100 / static_cast<std::int64_t>(music.size())) + ":";
    ASSERT_TRUE(framesUntil([&] { return counterText() == forty; })) << counterText() << " for " << forty;
    server.release();
    ASSERT_TRUE(framesUntilCarouselReplaces(shown)) << "the carousel is rebuilt";
    EXPECT_EQ(readFile(cacheDir() + "srv.mp3"), music);
    EXPECT_EQ(readFile(cacheDir() + "srv.dat"), data);
    EXPECT_EQ(dynamic_cast<SongItem*>(chooser()->getSongList()->getItem(1))->getMark(), nullptr);
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_FALSE(onPlayScreen()) << "the song waits for another tap";
    EXPECT_EQ(logCount("100percent,loading hide self"), 2);

    choose(1);
    ASSERT_TRUE(onPlayScreen());
    EXPECT_EQ(GameScene::songData.front(), serverSong);
}

TEST_F(ChooseSongSceneTest, AfterADownloadTheRebuiltCarouselStandsOnThatSongAndOneTapPlaysIt) {
    std::vector<std::string> second = packaged.front();
    second[0] = "78";
    std::vector<std::string> fourth = packaged.front();
    fourth[0] = "79";
    open({packaged.front(), second, serverSong, fourth});
    const engine::RefPtr<SongList> shown = shownCarousel();
    choose(2);
    EXPECT_EQ(dialogText(), 6);
    answerDialog(1);
    ASSERT_TRUE(framesUntilCarouselReplaces(shown)) << "the carousel is rebuilt";
    SongList* list = chooser()->getSongList();
    EXPECT_NEAR(list->getPositionY() - 2 * list->getPitch(), SongList::kCentreLine, 0.01f)
        << "the downloaded song stands on the centre line";
    EXPECT_EQ(list->getSelected(), 2);
    EXPECT_EQ(chooser()->getPanelRow(), serverSong) << "the panel shows the downloaded song";

    tap(onItem(2));
    ASSERT_TRUE(framesUntil([this] { return onPlayScreen() || !chooser()->isCheckingSizes(); }));
    frames(1);
    ASSERT_TRUE(onPlayScreen()) << "one tap plays the song the player chose";
    EXPECT_EQ(GameScene::songData.front(), serverSong);
}

TEST_F(ChooseSongSceneTest, ASongCutAtFortyPercentAsksToFinishAndResumes) {
    const std::size_t part = music.size() * 2 / 5;
    writeFile(cacheDir() + "srv.mp3", music.substr(0, part));
    open({packaged.front(), serverSong});
    choose(1);
    EXPECT_EQ(dialogText(), 7);
    answerDialog(1);
    ASSERT_TRUE(framesUntil([&] { return chooser()->getStage() == ChooseSongScene::kMusicStage &&
                                         buttonsEnabled(); }));
    EXPECT_EQ(readFile(cacheDir() + "srv.mp3"), music);
    ASSERT_EQ(gets("srv.mp3").size(), 1u);
    EXPECT_EQ(gets("srv.mp3")[0].rangeStart, static_cast<std::int64_t>(part));
}

TEST_F(ChooseSongSceneTest, BackDuringTheMusicFileAsksToStopAndTheFirstButtonStops) {
    const std::int64_t held = bytesForPercent(kHeldPercent);
    server.setPlan([held](const FileRequest& request) {
        return request.method == "GET" && request.rangeStart < 0 ? Fault{Fault::Kind::StallAfter, held, 200}
                                                                 : Fault{};
    });
    open({packaged.front(), serverSong});
    choose(1);
    answerDialog(1);
    ASSERT_TRUE(server.waitForStall());
    ASSERT_TRUE(framesUntil([&] { return counterText() == heldText(); })) << counterText();
    chooser()->keyBackClicked();
    EXPECT_FALSE(chooser()->getDownloadLoading()->isVisible());
    EXPECT_TRUE(DownloadBean::shareBean()->cancel.load());
    EXPECT_EQ(dialogText(), 15);
    answerDialog(1);
    EXPECT_TRUE(logContains("14-1"));
    server.release();
    ASSERT_TRUE(framesUntil([&] { return !DownloadBean::shareBean()->cancel.load(); }));
    EXPECT_TRUE(logContains("downloadcallback cancle not pressed,hide loading"));
    EXPECT_EQ(NetDatas::retValue.load(), 0) << "a stop is no failure left for the next chooser";
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_EQ(readFile(cacheDir() + "srv.mp3"), music.substr(0, static_cast<std::size_t>(held)));

    choose(1);
    EXPECT_EQ(dialogText(), 7) << "the stopped song is partly downloaded";
}

TEST_F(ChooseSongSceneTest, TheSecondButtonOfTheStopDialogRestartsAndResumes) {
    const std::int64_t held = bytesForPercent(kHeldPercent);
    server.setPlan([held](const FileRequest& request) {
        return request.method == "GET" && request.rangeStart < 0 ? Fault{Fault::Kind::StallAfter, held, 200}
                                                                 : Fault{};
    });
    open({packaged.front(), serverSong});
    choose(1);
    answerDialog(1);
    ASSERT_TRUE(server.waitForStall());
    ASSERT_TRUE(framesUntil([&] { return counterText() == heldText(); })) << counterText();
    const engine::RefPtr<SongList> shown = shownCarousel();
    chooser()->keyBackClicked();
    answerDialog(2);
    EXPECT_TRUE(logContains("cancle before thread end,set canclefalg"));
    EXPECT_TRUE(chooser()->getDownloadLoading()->isVisible());
    server.release();
    ASSERT_TRUE(framesUntilCarouselReplaces(shown));
    EXPECT_TRUE(logContains("downloadcallback cancle already pressed,not hide loading"));
    EXPECT_EQ(readFile(cacheDir() + "srv.mp3"), music);
    EXPECT_EQ(readFile(cacheDir() + "srv.dat"), data);
    ASSERT_EQ(gets("srv.mp3").size(), 2u);
    EXPECT_EQ(gets("srv.mp3")[1].rangeStart, held);
}

TEST_F(ChooseSongSceneTest, BackDoesNothingWithoutADownloadOrDuringTheDataFile) {
    open({packaged.front(), serverSong});
    chooser()->keyBackClicked();
    EXPECT_EQ(chooser()->getDialog(), nullptr);
    server.setPlan([](const FileRequest& request) {
        return request.method == "GET" && request.path.find("srv.dat") != std::string::npos
                   ? Fault{Fault::Kind::StallAfter, 10, 200}
                   : Fault{};
    });
    choose(1);
    answerDialog(1);
    ASSERT_TRUE(framesUntil([&] { return chooser()->getStage() == ChooseSongScene::kDataStage; }));
    ASSERT_TRUE(server.waitForStall()) << ::testing::PrintToString(logLines());
    chooser()->keyBackClicked();
    EXPECT_EQ(chooser()->getDialog(), nullptr);
    EXPECT_FALSE(DownloadBean::shareBean()->cancel.load());
}

TEST_F(ChooseSongSceneTest, ABrokenTransferOffersARetryThatFetchesTheFileThatBroke) {
    writeFile(cacheDir() + "srv.mp3", music);
    std::atomic<bool> broken{true};  // read by the server thread
    server.setPlan([&broken](const FileRequest& request) {
        return broken && request.method == "GET" ? Fault{Fault::Kind::CutAfter, 100, 200} : Fault{};
    });
    open({packaged.front(), serverSong});
    choose(1);
    EXPECT_EQ(dialogText(), 7) << "a missing game data file is finished before play";
    answerDialog(1);
    ASSERT_TRUE(framesUntil([&] { return chooser()->getDialog() != nullptr; }));
    EXPECT_EQ(dialogText(), 14);
    EXPECT_EQ(chooser()->getDialog()->getKind(), ChooseSongScene::kRetryKind);
    EXPECT_FALSE(chooser()->getDownloadLoading()->isVisible());
    EXPECT_TRUE(logContains("downloadcallback natual break, hide loading"));

    answerDialog(2);
    EXPECT_TRUE(buttonsEnabled());
    choose(1);
    EXPECT_FALSE(onPlayScreen()) << "never played with a cut game data file";
    EXPECT_EQ(dialogText(), 7);
    broken = false;
    const engine::RefPtr<SongList> shown = shownCarousel();
    answerDialog(1);
    ASSERT_TRUE(framesUntilCarouselReplaces(shown));
    EXPECT_EQ(readFile(cacheDir() + "srv.dat"), data);
    EXPECT_TRUE(gets("srv.mp3").empty()) << "the complete music file is not fetched again";
}

TEST_F(ChooseSongSceneTest, AnErrorStatusShowsTheRetryDialogAndRetryDownloadsAgain) {
    std::atomic<bool> failing{true};  // read by the server thread
    server.setPlan([&failing](const FileRequest&) {
        return failing ? Fault{Fault::Kind::Status, 0, 500} : Fault{};
    });
    open({packaged.front(), serverSong});
    choose(1);
    answerDialog(1);
    ASSERT_TRUE(framesUntil([&] { return chooser()->getDialog() != nullptr; }));
    EXPECT_EQ(chooser()->getDialog()->getKind(), ChooseSongScene::kRetryKind);
    EXPECT_FALSE(std::filesystem::exists(cacheDir() + "srv.mp3"));
    failing = false;
    const engine::RefPtr<SongList> shown = shownCarousel();
    answerDialog(1);
    ASSERT_TRUE(framesUntilCarouselReplaces(shown));
    EXPECT_EQ(readFile(cacheDir() + "srv.mp3"), music);
}

TEST_F(ChooseSongSceneTest, ALargerCachedFileOrASilentServerMakesTheTapDoNothing) {
    writeFile(cacheDir() + "srv.mp3", music + "extra");
    open({packaged.front(), serverSong});
    choose(1);
    EXPECT_EQ(chooser()->getDialog(), nullptr);
    EXPECT_FALSE(onPlayScreen());
    const auto stateOf = [](const std::string& name) {
        return ChooseSongScene::fileState(SongDownloader::localSize(name), SongDownloader::remoteSize(name));
    };
    EXPECT_EQ(stateOf("srv.mp3"), ChooseSongScene::kFileUnknown);

    writeFile(cacheDir() + "srv.mp3", "part");
    EXPECT_EQ(stateOf("srv.mp3"), ChooseSongScene::kFilePartial);
    EXPECT_EQ(stateOf("absent.mp3"), ChooseSongScene::kFileMissing);
    engine::Settings::instance().setServerBase("http://127.0.0.1:" +
                                               std::to_string(testsupport::LocalHttpServer::closedPort()));
    EXPECT_EQ(stateOf("srv.mp3"), ChooseSongScene::kFileUnknown);
    choose(1);
    EXPECT_EQ(chooser()->getDialog(), nullptr) << "no answer: the tap does nothing";
}

TEST_F(ChooseSongSceneTest, AnEmptySongTableShowsNoSongAndKeepsTheButtons) {
    open({});
    EXPECT_EQ(chooser()->getSongList(), nullptr);
    ASSERT_NE(chooser()->getToast(), nullptr);
    EXPECT_TRUE(chooser()->getBackMenu()->isEnabled());
}

TEST_F(ChooseSongSceneTest, AFailureLeftOverShowsTheRetryDialogWhoseRetryAsksForTheSongsAgain) {
    testsupport::LocalHttpServer api([](const testsupport::RecordedRequest&) {
        return testsupport::Reply::answer(200, "abc" + std::string("1|歌|a.mp3|a.dat|x|-1|-1|-1|3|3|3|0"));
    });
    engine::Settings::instance().setServerBase(api.url(""));
    UserInfo::userInfo = {{"42", "player"}};
    NetDatas::retValue = NetDatas::kRequestFailed;
    open({});
    ASSERT_NE(chooser()->getDialog(), nullptr);
    EXPECT_EQ(chooser()->getDialog()->getKind(), ChooseSongScene::kRetryKind);
    EXPECT_EQ(chooser()->getSongList(), nullptr);
    EXPECT_FALSE(chooser()->getBackMenu()->isEnabled());
    answerDialog(1);
    EXPECT_TRUE(chooser()->getLoading()->isVisible()) << "busy while the songs are asked for";
    ASSERT_TRUE(framesUntil([&] { return chooser()->getSongList() != nullptr; }));
    EXPECT_FALSE(chooser()->getLoading()->isVisible());
    EXPECT_TRUE(chooser()->getBackMenu()->isEnabled());
    EXPECT_EQ(api.requests().front().body, "api=HTTP_QUERY_USER_SONGS&uid=42");
    EXPECT_EQ(chooser()->getSongTable().size(), 1u);
}

TEST_F(ChooseSongSceneTest, TheHelpButtonBlinksUntilHelpWasSeenAndOpensHelpComingBack) {
    open({packaged.front()});
    // The panel's top-left corner lies under the button: the button draws over it.
    EXPECT_GT(chooser()->getHelpButton()->getParent()->getZOrder(), chooser()->getTitleLabel()->getZOrder());
    engine::Node* picture = chooser()->getHelpButton()->getNormalImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getNumberOfRunningActions(), 1u);
    advance(1.f);
    EXPECT_NEAR(picture->getColor().r, 128, 4) << "the picture itself is grey after a second";
    engine::UserDefault::instance().setStringForKey("has_check_help", "yes");
    open({packaged.front()});
    EXPECT_EQ(chooser()->getHelpButton()->getNormalImage()->getNumberOfRunningActions(), 0u);
    Help::parent = Help::kFromMainMenu;
    chooser()->mainMenuCallback(chooser()->getHelpButton());
    frames(1);
    EXPECT_NE(dynamic_cast<Help*>(runningLayer()), nullptr);
    EXPECT_EQ(Help::parent, Help::kFromChooser);
}

TEST_F(ChooseSongSceneTest, ASilentServerHoldsNoFrameWhileTheSizesAreAskedForAndBackStillWorks) {
    // Far longer than the test: only the chooser's own frames can end it, not the deadline.
    engine::Settings::instance().setHttpDeadline(600.0);
    testsupport::HostileServer silent(testsupport::HostileMode::NeverAnswers);
    engine::Settings::instance().setServerBase(silent.base());
    open({packaged.front(), serverSong});
    tap(onItem(1));
    advance(0.3f);
    tap(onItem(1));
    ASSERT_TRUE(framesUntil([&] { return silent.requestCount() == 1; }));
    EXPECT_TRUE(chooser()->isCheckingSizes()) << "the size request has its answer already";
    frames(30);
    EXPECT_TRUE(chooser()->isCheckingSizes());
    EXPECT_EQ(chooser()->getDialog(), nullptr);
    tap(chooser()->getBackButtonPosition());
    frames(1);
    EXPECT_NE(dynamic_cast<MainMenuScene*>(runningLayer()), nullptr) << "Back did not leave the chooser";
}

TEST_F(ChooseSongSceneTest, TooLittleFreeSpaceForTheAnnouncedLengthShowsItsOwnText) {
    testsupport::HostileServer huge(testsupport::HostileMode::HugeLength);
    engine::Settings::instance().setServerBase(huge.base());
    open({packaged.front(), serverSong});
    choose(1);
    EXPECT_EQ(dialogText(), 6);
    answerDialog(1);
    ASSERT_TRUE(framesUntil([&] { return chooser()->getDialog() != nullptr; }));
    EXPECT_EQ(dialogText(), 48);
    EXPECT_EQ(chooser()->getDialog()->getKind(), ChooseSongScene::kRetryKind);
    EXPECT_FALSE(std::filesystem::exists(cacheDir() + "srv.mp3"));
    EXPECT_EQ(huge.bodyBytesSent(), 0) << "the transfer was asked for";
}

// Verified grades against the real game server: a game played to its result sends its grade
// with its replay, the server plays the replay again and saves the grade only when the
// result is the same, keeps the replay of the player's best game and hands it back. Grades
// whose replay does not give them, and replays played with another game data file, are
// refused; a server started with --require-replay refuses grades without one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "GameServerFixture.h"
#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "play/GradeRequest.h"
#include "replay/Replay.h"
#include "replay/ReplayStore.h"
#include "replay/ReplayText.h"

namespace {

const std::string kContent = VONARO_SOURCE_DIR "/server/content/";
constexpr size_t kSongIdField = 0;
constexpr size_t kMusicField = 2;
constexpr size_t kDataField = 3;
constexpr size_t kBestScoreField = 5;
constexpr size_t kKindField = 11;
constexpr const char* kPackagedKind = "5";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ReplayServerTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        uid = registerPlayer(5151, "replayer");
        ASSERT_FALSE(uid.empty()) << server->output();
    }

    // The player's song rows (api 6): the packaged songs, then the server's own.
    StringTable songRows() {
        MyHttpUtils::songDatas.clear();
        RequestCatalog::prepareUserSongs(uid);
        EXPECT_TRUE(send());
        return MyHttpUtils::songDatas;
    }
    std::vector<std::string> songRow(bool packaged, size_t index) {
        size_t seen = 0;
        for (const auto& row : songRows())
            if ((row.at(kKindField) == kPackagedKind) == packaged && seen++ == index) return row;
        ADD_FAILURE() << "no such song";
        return {};
    }
    // The player's best score on the song (api 6), -1 before any saved grade.
    long bestScore(const std::string& songId) {
        for (const auto& row : songRows())
            if (row.at(kSongIdField) == songId) return std::stol(row.at(kBestScoreField));
        return -2;
    }
    // The kept replay of the player's best game on the song (api 21), decoded from its text.
    std::optional<std::string> bestReplay(const std::string& songId) {
        MyHttpUtils::bestReplayDatas.clear();
        RequestCatalog::prepareBestReplay(uid, songId);
        if (!send() || MyHttpUtils::bestReplayDatas.empty() || MyHttpUtils::bestReplayDatas[0].size() < 2) return {};
        return ReplayText::decode(MyHttpUtils::bestReplayDatas[0][1]);
    }
    // A server song's files in the player's cache, as its download leaves them.
    void placeInCache(const std::vector<std::string>& row, const std::string& data) {
        std::ofstream(cacheDir() + row[kMusicField], std::ios::binary) << readFile(kContent + row[kMusicField]);
        std::ofstream(cacheDir() + row[kDataField], std::ios::binary) << data;
    }

    // Enters the play screen with the row as the song chooser does and lets the built-in
    // player play to the result; the screen then sends the grade, whose answer is awaited.
    bool autoplay(const std::vector<std::string>& row) {
        GameScene::clearLastResult();
        GameApp::ChangeScene(SceneId::kGame, StringTable{row});
        frames(1);
        if (!AutoPlayer::attachToRunningScene()) return false;
        return runUntil([] { return GameScene::lastResult().has_value(); }) &&
               runUntil([] { return MyHttpUtils::s_pIsThreadEnd; });
    }

    // Sends a grade of `record` with `replay` as the result panel would; true when saved.
    bool sendGrade(const std::string& songId, const ResultRecord& record, const std::string& replay) {
        RequestCatalog::Grade grade = GradeRequest::of(uid, songId, record);
        grade.replay = ReplayText::encode(replay);
        RequestCatalog::prepareSaveGrade(grade);
        return send();
    }

    // Only grades with their replay and game ticket are saved (the default); the built-in
    // player's games, which these tests play, are ranked.
    [[nodiscard]] std::vector<std::string> serverArgs() const override { return {"--allow-autoplay"}; }

    std::string uid;
};

class ReplayRoundTripTest : public ReplayServerTest,
                            public ::testing::WithParamInterface<std::pair<bool, size_t>> {};

TEST_P(ReplayRoundTripTest, AGamesReplayIsSavedVerifiedKeptAndServedBack) {
    const auto [packaged, index] = GetParam();
    const std::vector<std::string> row = songRow(packaged, index);
    ASSERT_FALSE(row.empty());
    if (!packaged) placeInCache(row, readFile(kContent + row[kDataField]));
    ASSERT_EQ(bestScore(row[kSongIdField]), -1);

    ASSERT_TRUE(autoplay(row));
    const int score = GameScene::lastResult()->record.score;
    ASSERT_GT(score, 0);
    const auto saved = ReplayStore::files();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(bestScore(row[kSongIdField]), score) << "the server saves the verified grade";
    const auto served = bestReplay(row[kSongIdField]);
    ASSERT_TRUE(served) << "the server keeps the replay of the best game";
    EXPECT_EQ(*served, readFile(saved[0]));
}

INSTANTIATE_TEST_SUITE_P(Songs, ReplayRoundTripTest,
                         ::testing::Values(std::pair{true, size_t{0}}, std::pair{true, size_t{1}},
                                           std::pair{false, size_t{0}}),
                         [](const auto& test) {
                             return (test.param.first ? "Packaged" : "ServerOnly") + std::to_string(test.param.second);
                         });

TEST_F(ReplayServerTest, GradesTheirReplayDoesNotGiveAreRefused) {
    const std::vector<std::string> row = songRow(true, 0);
    const std::string songId = row[kSongIdField];
    ASSERT_TRUE(autoplay(row));
    const ResultRecord played = GameScene::lastResult()->record;
    const Replay replay = *GameScene::lastReplay();
    ASSERT_EQ(bestScore(songId), played.score);

    ResultRecord higher = played;
    higher.score += 100;
    Replay fewerTouches = replay;
    fewerTouches.touches.resize(fewerTouches.touches.size() / 3);
    Replay laterTouches = replay;
    for (ReplayTouch& touch : laterTouches.touches) touch.frame = std::min(touch.frame + 8, uint32_t(replay.frames.size()));
    Replay otherSong = replay;
    const std::vector<std::string> otherRow = songRow(true, 1);
    otherSong.songRow = otherRow;
    struct Case {
        const char* name;
        std::string songId;
        ResultRecord claimed;
        std::string replay;
    };
    const Case cases[] = {
        {"result record edited upward", songId, higher, replay.encode()},
        {"touches cut short, the whole game's result claimed", songId, played, fewerTouches.encode()},
        {"touches moved off the beat, the original result claimed", songId, played, laterTouches.encode()},
        {"another song's replay", songId, played, otherSong.encode()},
        {"a replay sent for another song", otherRow[kSongIdField], played, replay.encode()},
        {"not a replay", songId, played, "not a replay"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(sendGrade(c.songId, c.claimed, c.replay)) << c.name;
        EXPECT_EQ(bestScore(songId), played.score) << c.name;
        EXPECT_EQ(bestScore(otherRow[kSongIdField]), -1) << c.name;
        EXPECT_EQ(bestReplay(songId), replay.encode()) << c.name;
    }
    // The same grade with its own replay again: a replay counts once.
    EXPECT_FALSE(sendGrade(songId, played, replay.encode()));
    EXPECT_EQ(bestScore(songId), played.score);
}

TEST_F(ReplayServerTest, AGamePlayedWithAnotherGameDataFileIsRefused) {
    const std::vector<std::string> row = songRow(false, 0);
    std::string data = readFile(kContent + row[kDataField]);
    const size_t threshold = data.find("0.95");
    ASSERT_NE(threshold, std::string::npos);
    data.replace(threshold, 4, "0.94");
    placeInCache(row, data);

    ASSERT_TRUE(autoplay(row));
    EXPECT_GT(GameScene::lastResult()->record.score, 0);
    EXPECT_NE(NetDatas::retValue, 0) << "the grade is refused";
    EXPECT_EQ(bestScore(row[kSongIdField]), -1);
    EXPECT_FALSE(bestReplay(row[kSongIdField]));
}

class RequiredReplayServerTest : public ReplayServerTest {
protected:
    [[nodiscard]] std::vector<std::string> serverArgs() const override { return {"--require-replay", "--allow-autoplay"}; }
};

TEST_F(RequiredReplayServerTest, GradesWithoutTheirReplayAreRefused) {
    const std::vector<std::string> row = songRow(true, 0);
    RequestCatalog::Grade bare;
    bare.uid = uid;
    bare.songId = row[kSongIdField];
    bare.maxScore = 10;
    RequestCatalog::prepareSaveGrade(bare);
    EXPECT_FALSE(send());
    EXPECT_EQ(bestScore(row[kSongIdField]), -1);

    ASSERT_TRUE(autoplay(row));
    EXPECT_EQ(bestScore(row[kSongIdField]), GameScene::lastResult()->record.score);
}

// The headless host plays against the server; the server's kept replay, downloaded, plays
// again in the headless host to the same result line.
TEST_F(ReplayServerTest, TheHeadlessHostAndTheServerReplayAGameAlike) {
    const e2e::PackagedSong song = e2e::packagedSongs().at(1);
    const std::string hostData = dataDir() + "host/";
    const std::vector<std::string> common{"--audio",    "null",    "--resources", e2e::resourcesDir(),
                                          "--cache-dir", cacheDir() + "host-cache/", "--data-dir", hostData,
                                          "--no-render"};
    auto run = [&common](std::vector<std::string> args) {
        args.insert(args.begin(), common.begin(), common.end());
        return e2e::runHeadless(args);
    };
    const e2e::HostRun played = run({"--server", server->base(), "--play", song.dataFile, "--autoplay"});
    ASSERT_EQ(played.exitCode, 0) << played.transcript();

    MyHttpUtils::totalDatas.clear();
    RequestCatalog::prepareTotalRank();
    ASSERT_TRUE(send());
    ASSERT_EQ(MyHttpUtils::totalDatas.size(), 1u) << "only the host's player has a game";
    uid = MyHttpUtils::totalDatas[0][0];
    const auto served = bestReplay(song.fields.at(kSongIdField));
    ASSERT_TRUE(served) << played.transcript();
    const auto saved = std::filesystem::directory_iterator(hostData + ReplayStore::kFolder)->path().string();
    EXPECT_EQ(*served, readFile(saved));

    const std::string file = dataDir() + "downloaded.replay";
    std::ofstream(file, std::ios::binary) << *served;
    const e2e::HostRun watched = run({"--replay", file});
    EXPECT_EQ(watched.exitCode, 0) << watched.transcript();
    EXPECT_EQ(watched.resultLine(), played.resultLine());
}

// Every check starts from a clean game: a replay that ends with a finger still down (its last
// "ended" touch removed) leaves nothing behind for the next check, alone or among a hundred
// mixed ones. The private server's mode (no ticket) lets the same games be checked again.
class ReplayCheckInSequenceTest : public ReplayServerTest {
protected:
    [[nodiscard]] std::vector<std::string> serverArgs() const override {
        return {"--no-require-replay", "--allow-autoplay"};
    }
};

TEST_F(ReplayCheckInSequenceTest, EachCheckStartsFromACleanGame) {
    const std::vector<std::string> row = songRow(true, 0);
    const std::string songId = row[kSongIdField];
    GameScene::setWatching(true);  // the game here sends nothing; the test sends the grades
    ASSERT_TRUE(autoplay(row));
    GameScene::setWatching(false);
    const ResultRecord played = GameScene::lastResult()->record;
    const Replay valid = *GameScene::lastReplay();

    Replay fingerDown = valid;
    const auto lastEnded = std::find_if(fingerDown.touches.rbegin(), fingerDown.touches.rend(),
                                        [](const ReplayTouch& t) { return t.phase == engine::TouchPhase::Ended; });
    ASSERT_NE(lastEnded, fingerDown.touches.rend());
    fingerDown.touches.erase(std::next(lastEnded).base());
    Replay cutShort = valid;
    cutShort.touches.resize(cutShort.touches.size() / 2);

    // The poisoning pair: the finger left down is the same game, then the valid one is too.
    EXPECT_TRUE(sendGrade(songId, played, fingerDown.encode()));
    EXPECT_TRUE(sendGrade(songId, played, valid.encode())) << "the check after it starts clean";

    struct Kind {
        const char* name;
        const Replay* replay;
        bool saved;
    };
    const Kind kinds[] = {{"valid", &valid, true}, {"finger left down", &fingerDown, true},
                          {"touches cut short", &cutShort, false}};
    unsigned state = 7;
    for (int i = 0; i < 100; ++i) {
        state = state * 1103515245u + 12345u;
        const Kind& kind = kinds[(state >> 16) % 3];
        EXPECT_EQ(sendGrade(songId, played, kind.replay->encode()), kind.saved) << "check " << i << ": " << kind.name;
    }
}

}  // namespace

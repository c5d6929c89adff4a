// Grades a stranger could forge, against the real server on SQLite and on PostgreSQL: each
// attack is refused with its documented status (docs/server.md) and changes neither the
// attacker's nor the victim's rows, while an honest player's game, sent at the same time,
// is saved (200). The honest player's games are real games of its tickets' seeds, with the
// touches a host delivers (between frames); the attacker starts from its own and the
// victim's games. (A ticket's expiry is TicketBookTest's: it needs no clock here.)

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "GameServerFixture.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "net/GameTicket.h"
#include "net/PlayerKeyStore.h"
#include "play/AutoPlayer.h"
#include "play/GameScene.h"
#include "replay/Replay.h"
#include "replay/ReplayPlayback.h"
#include "replay/ReplayText.h"
#include "server/PostgresCluster.h"
#include "server/ServerFixture.h"

namespace {

using servertest::Backend;
using Fields = std::map<std::string, std::string>;

constexpr size_t kSongIdField = 0;
constexpr const char* kPackagedKind = "5";
constexpr size_t kKindField = 11;
constexpr int kFloodSenders = 8;
constexpr int kFloodGradesEach = 1;  // the attacker's tickets within its bound of 8

// A game as sent: its replay and the result it gives.
struct Game {
    Replay replay;
    ResultRecord result;
};

class GradeAttackTest : public GameServerFixture, public ::testing::WithParamInterface<Backend> {
protected:
    using GameSeed = std::array<uint16_t, 3>;

    void SetUp() override {
        if (GetParam() == Backend::Postgresql) {
            if (servertest::PostgresCluster::binDir().empty()) GTEST_SKIP() << "PostgreSQL is not installed";
            cluster = std::make_unique<servertest::PostgresCluster>();
            ASSERT_TRUE(cluster->running()) << cluster->error();
        }
        GameServerFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        victim = registerPlayer(7001, "victim");
        attacker = registerPlayer(7002, "attacker");
        honest = registerPlayer(7003, "honest");
        ASSERT_FALSE(victim.empty() || attacker.empty() || honest.empty()) << server->output();
        songId = packagedRow()[kSongIdField];
        builtIn = builtInGame(Replay::randomGeneratorState());
    }

    // The default server (replays and tickets required, the built-in player refused).
    [[nodiscard]] std::vector<std::string> serverArgs() const override {
        if (!cluster) return {};
        return {"--db", cluster->url()};
    }

    std::vector<std::string> packagedRow() {
        MyHttpUtils::songDatas.clear();
        players.actAs(honest);
        RequestCatalog::prepareUserSongs(honest.empty() ? "1" : honest);
        EXPECT_TRUE(send());
        for (const auto& row : MyHttpUtils::songDatas)
            if (row.at(kKindField) == kPackagedKind) return row;
        ADD_FAILURE() << "no packaged song";
        return {};
    }

    // The built-in player's game of the song from `seed`, watched so that nothing is sent.
    Replay builtInGame(const GameSeed& seed) {
        Replay::setRandomGeneratorState(seed);
        GameScene::setWatching(true);
        GameScene::clearLastResult();
        GameApp::ChangeScene(SceneId::kGame, StringTable{packagedRow()});
        frames(1);
        EXPECT_TRUE(AutoPlayer::attachToRunningScene());
        EXPECT_TRUE(runUntil([] { return GameScene::lastResult().has_value(); }));
        GameScene::setWatching(false);
        return GameScene::lastReplay().value_or(Replay{});
    }

    // Plays `replay` here as the server's check does, for the result it gives.
    ResultRecord playHere(const Replay& replay) {
        GameScene::clearLastResult();
        ReplayPlayback playback(replay);
        std::string error;
        EXPECT_TRUE(playback.begin(error)) << error;
        while (!GameScene::lastResult() && playback.step()) {
        }
        EXPECT_TRUE(GameScene::lastResult());
        return GameScene::lastResult() ? GameScene::lastResult()->record : ResultRecord{};
    }

    // A player's game of `seed`: the built-in player's touches of that seed as a host
    // delivers them, each just before the frame after the one it was made in.
    Game gameOf(const GameSeed& seed) {
        Game game{builtInGame(seed), {}};
        for (ReplayTouch& touch : game.replay.touches) {
            touch.inFrame = false;
            touch.frame = std::min<uint32_t>(touch.frame + 1, static_cast<uint32_t>(game.replay.frames.size()));
        }
        game.result = playHere(game.replay);
        return game;
    }

    GameTicket ticketFor(const std::string& uid) {
        MyHttpUtils::gameTicketDatas.clear();
        players.actAs(uid);
        RequestCatalog::prepareGameTicket(uid, songId);
        EXPECT_TRUE(send());
        const auto ticket = MyHttpUtils::gameTicketDatas.empty() ? std::nullopt
                                                                 : GameTicket::fromRow(MyHttpUtils::gameTicketDatas[0]);
        EXPECT_TRUE(ticket);
        return ticket.value_or(GameTicket{});
    }

    // The grade form of `uid`, with that player's key.
    Fields gradeFields(const std::string& uid, const ResultRecord& claimed, const std::string& replayBytes,
                       const std::string& ticketId) {
        players.actAs(uid);
        Fields fields{{"api", "HTTP_SAVE_GAME_GRADE"},
                      {"uid", uid},
                      {"key", PlayerKeyStore::current()},
                      {"song_id", songId},
                      {"max_score", std::to_string(claimed.score)},
                      {"max_combo", std::to_string(claimed.maxCombo)},
                      {"min_miss", std::to_string(claimed.misses)},
                      {"medal_grade", std::to_string(claimed.gradeMedal)},
                      {"medal_combo", std::to_string(claimed.comboMedal)},
                      {"medal_hit", std::to_string(claimed.hitMedal)}};
        if (!replayBytes.empty()) fields["replay"] = ReplayText::encode(replayBytes);
        if (!ticketId.empty()) fields["ticket"] = ticketId;
        return fields;
    }

    // POSTs the form on a connection of its own; the answer's status (-1 when none came).
    int post(const Fields& fields) const {
        httplib::Client client(server->base());
        client.set_read_timeout(std::chrono::seconds(60));
        httplib::Params params(fields.begin(), fields.end());
        const auto answer = client.Post("/vonaro/vonaro_api.php", params);
        return answer ? answer->status : -1;
    }

    // A game of a fresh ticket of `uid`, saved: its form and ticket.
    Fields playAndSave(const std::string& uid, Game* played = nullptr) {
        const GameTicket ticket = ticketFor(uid);
        const Game game = gameOf(ticket.seed);
        EXPECT_GT(game.result.score, 0) << "a game that hits notes";
        Fields fields = gradeFields(uid, game.result, game.replay.encode(), ticket.id);
        EXPECT_EQ(post(fields), 200);
        if (played) *played = game;
        return fields;
    }

    // What the attacks must not change: the user rows and songs of attacker and victim, and
    // the victim's kept replay.
    std::string rowsOfAttackerAndVictim() {
        std::string all;
        for (const std::string& uid : {attacker, victim}) {
            players.actAs(uid);
            UserInfo::userInfo.clear();
            RequestCatalog::prepareUserInfo(uid);
            EXPECT_TRUE(send());
            MyHttpUtils::songDatas.clear();
            RequestCatalog::prepareUserSongs(uid);
            EXPECT_TRUE(send());
            for (const auto& table : {UserInfo::userInfo, MyHttpUtils::songDatas})
                for (const auto& row : table)
                    for (const auto& field : row) all += field + "|";
            MyHttpUtils::bestReplayDatas.clear();
            RequestCatalog::prepareBestReplay(uid, songId);
            send();
            for (const auto& row : MyHttpUtils::bestReplayDatas)
                for (const auto& field : row) all += field + "|";
        }
        return all;
    }

    std::unique_ptr<servertest::PostgresCluster> cluster;  // before the server: it goes after it
    std::string victim, attacker, honest, songId;
    Replay builtIn;
};

TEST_P(GradeAttackTest, EveryForgedGradeIsRefusedAndTheHonestGameIsSaved) {
    Game victimGame, attackerGame;
    const Fields victimSave = playAndSave(victim, &victimGame);
    const Fields attackerSave = playAndSave(attacker, &attackerGame);
    const GameTicket victimOpenTicket = ticketFor(victim);

    // Forms of the attacks, each made just before it is sent (fresh tickets of the attacker).
    struct Attack {
        const char* name;
        int status;
        std::function<Fields()> form;
    };
    auto shifted = [](Replay replay, uint32_t by) {
        for (ReplayTouch& touch : replay.touches)
            touch.frame = std::min<uint32_t>(touch.frame + by, static_cast<uint32_t>(replay.frames.size()));
        return replay;
    };
    const std::vector<Attack> attacks = {
        {"no replay and no ticket", 400, [&] { return gradeFields(attacker, {1000000, 10, 0, 0, 0, 0}, "", ""); }},
        {"a ticket but no replay", 400,
         [&] { return gradeFields(attacker, {1000000, 10, 0, 0, 0, 0}, "", ticketFor(attacker).id); }},
        {"forged max score", 400,
         [&] {
             const GameTicket ticket = ticketFor(attacker);
             Game game = gameOf(ticket.seed);
             game.result.score = 2147483647;
             return gradeFields(attacker, game.result, game.replay.encode(), ticket.id);
         }},
        {"the victim's replay copied, with a ticket of the attacker's", 403,
         [&] { return gradeFields(attacker, victimGame.result, victimGame.replay.encode(), ticketFor(attacker).id); }},
        {"the victim's best replay (api 21) saved as the thief's own", 403,
         [&] {
             MyHttpUtils::bestReplayDatas.clear();
             RequestCatalog::prepareBestReplay(victim, songId);
             EXPECT_TRUE(send());
             const std::string stolen = ReplayText::decode(MyHttpUtils::bestReplayDatas.at(0).at(1)).value_or("");
             return gradeFields(attacker, victimGame.result, stolen, ticketFor(attacker).id);
         }},
        {"the attacker's saved game sent again", 409, [&] { return attackerSave; }},
        {"the victim's saved game sent again by the victim's uid", 409, [&] { return victimSave; }},
        {"touches shifted by 3 frames, the game's own ticket", 409,
         [&] {
             Fields fields = attackerSave;
             fields["replay"] = ReplayText::encode(shifted(attackerGame.replay, 3).encode());
             return fields;
         }},
        {"touches shifted by 3 frames, a fresh ticket", 403,
         [&] {
             return gradeFields(attacker, attackerGame.result, shifted(attackerGame.replay, 3).encode(),
                                ticketFor(attacker).id);
         }},
        {"17 touch batches in one frame", 413,
         [&] {
             const GameTicket ticket = ticketFor(attacker);
             Game game = gameOf(ticket.seed);
             for (int i = 0; i < 17; ++i)
                 game.replay.touches.insert(game.replay.touches.begin(),
                                            {0, false, engine::TouchPhase::Moved, {{99, {400.f, 240.f}}}});
             return gradeFields(attacker, game.result, game.replay.encode(), ticket.id);
         }},
        {"more touch batches than the song's notes can use", 413,
         [&] {
             const GameTicket ticket = ticketFor(attacker);
             Game game = gameOf(ticket.seed);
             std::vector<ReplayTouch> many;
             for (uint32_t frame = 0; frame < game.replay.frames.size() && many.size() < 40000; ++frame)
                 for (int i = 0; i < 8; ++i) many.push_back({frame, false, engine::TouchPhase::Moved, {{99, {400.f, 240.f}}}});
             game.replay.touches = many;
             return gradeFields(attacker, game.result, game.replay.encode(), ticket.id);
         }},
        {"a ticket id the server never issued", 409,
         [&] {
             return gradeFields(attacker, attackerGame.result, attackerGame.replay.encode(), std::string(32, 'f'));
         }},
        {"the victim's open ticket", 403,
         [&] {
             return gradeFields(attacker, attackerGame.result, attackerGame.replay.encode(), victimOpenTicket.id);
         }},
        {"the built-in player's replay", 403,
         [&] {
             const GameTicket ticket = ticketFor(attacker);
             Replay replay = builtIn;
             replay.randomState = ticket.seed;
             return gradeFields(attacker, playHere(replay), replay.encode(), ticket.id);
         }},
    };
    for (const Attack& attack : attacks) {
        SCOPED_TRACE(attack.name);
        const std::string before = rowsOfAttackerAndVictim();
        const Fields form = attack.form();
        const GameTicket honestTicket = ticketFor(honest);
        const Game honestGame = gameOf(honestTicket.seed);
        const Fields honestForm = gradeFields(honest, honestGame.result, honestGame.replay.encode(), honestTicket.id);
        int attackStatus = 0;
        std::thread sender([&] { attackStatus = post(form); });
        EXPECT_EQ(post(honestForm), 200) << "the honest game during the attack";
        sender.join();
        EXPECT_EQ(attackStatus, attack.status);
        EXPECT_EQ(rowsOfAttackerAndVictim(), before) << "the attack changed nothing";
    }
}

// The heaviest replays the bounds let through, from many connections at once: each is
// refused (its claim is false, or the attacker already has a grade in check, or no checker
// is free), and the honest player's games sent meanwhile are all saved.
TEST_P(GradeAttackTest, AFloodOfHeaviestReplaysLeavesTheHonestGamesSaved) {
    const std::string before = rowsOfAttackerAndVictim();
    std::vector<Fields> floods;
    for (int i = 0; i < kFloodSenders * kFloodGradesEach; ++i) {
        const GameTicket ticket = ticketFor(attacker);
        Replay heavy = builtIn;
        heavy.randomState = ticket.seed;
        for (ReplayTouch& touch : heavy.touches) touch.inFrame = false;
        // Moves of a finger that never went down, as many as the song's bounds allow.
        for (uint32_t frame = 0; frame < heavy.frames.size() && heavy.touches.size() < 4000; ++frame)
            heavy.touches.push_back({frame, false, engine::TouchPhase::Moved, {{99, {400.f, 240.f}}}});
        std::stable_sort(heavy.touches.begin(), heavy.touches.end(),
                         [](const ReplayTouch& a, const ReplayTouch& b) { return a.frame < b.frame; });
        floods.push_back(gradeFields(attacker, {999999, 1, 0, 0, 0, 0}, heavy.encode(), ticket.id));
    }
    std::vector<Fields> honestForms;
    for (int i = 0; i < 3; ++i) {
        const GameTicket ticket = ticketFor(honest);
        const Game game = gameOf(ticket.seed);
        honestForms.push_back(gradeFields(honest, game.result, game.replay.encode(), ticket.id));
    }
    std::vector<std::thread> senders;
    std::vector<std::vector<int>> statuses(kFloodSenders);
    for (int s = 0; s < kFloodSenders; ++s)
        senders.emplace_back([&, s] {
            for (int i = 0; i < kFloodGradesEach; ++i) statuses[s].push_back(post(floods[s * kFloodGradesEach + i]));
        });
    for (const Fields& form : honestForms) EXPECT_EQ(post(form), 200) << "an honest game during the flood";
    for (std::thread& sender : senders) sender.join();
    const std::set<int> refusals{400, 413, 429, 503};
    for (const auto& sent : statuses)
        for (const int status : sent) EXPECT_EQ(refusals.count(status), 1u) << "status " << status;
    EXPECT_EQ(rowsOfAttackerAndVictim(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, GradeAttackTest, servertest::allBackends(), servertest::backendName);

}  // namespace

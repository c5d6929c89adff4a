// Two server processes on one PostgreSQL database, as behind a load balancer.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "ApiClient.h"
#include "PostgresCluster.h"
#include "ServerProcess.h"

namespace servertest {
namespace {

class MultiServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (PostgresCluster::binDir().empty()) {
            GTEST_SKIP() << "PostgreSQL is not installed (no initdb under /usr/lib/postgresql; "
                            "scripts/setup --test installs it)";
        }
        cluster_ = std::make_unique<PostgresCluster>();
        ASSERT_TRUE(cluster_->running()) << cluster_->error();
        for (size_t i = 0; i < 2; ++i) {
            auto& server = servers_[i];
            server = std::make_unique<ServerProcess>(data_[i].path(), std::vector<std::string>{"--db", cluster_->url(), "--no-require-replay"});
            ASSERT_TRUE(server->ready()) << server->output() << server->log();
            clients_.emplace_back(server->port());
        }
    }

    Rows songs(const ApiClient& client, const std::string& uid) const {
        return client.rows({{"api", "HTTP_QUERY_USER_SONGS"}, {"uid", uid}});
    }

    std::unique_ptr<PostgresCluster> cluster_;
    TempFolder data_[2];
    std::unique_ptr<ServerProcess> servers_[2];
    std::vector<ApiClient> clients_;
};

TEST_F(MultiServerTest, AGradeSavedThroughOneIsSeenThroughTheOtherAtOnce) {
    const std::string uid = clients_[0].registerPlayer(9001, "both");
    EXPECT_EQ(clients_[1].registerPlayer(9001, "both"), uid);
    const std::string song = songs(clients_[1], uid)[0][0];
    ASSERT_EQ(clients_[0].saveGrade(uid, song, 640, 12, 3, 2, 2, 1), 200);
    const Rows seen = songs(clients_[1], uid);
    EXPECT_EQ(std::vector<std::string>(seen[0].begin() + 5, seen[0].begin() + 11),
              (std::vector<std::string>{"640", "12", "3", "2", "2", "1"}));
}

// 32 clients, half through each server, save different games of one player and song at
// once; the row must hold exactly the best of every field and the total every game.
TEST_F(MultiServerTest, ConcurrentSavesThroughBothKeepExactlyTheBestValues) {
    constexpr int kClients = 32;
    constexpr int kSavesEach = 6;
    const std::string uid = clients_[0].registerPlayer(9100, "contested");
    const std::string song = songs(clients_[0], uid)[0][0];
    struct Game {
        int score, combo, misses, medalGrade, medalCombo, medalHit;
    };
    // Each field's best comes from a different client, so a lost update shows.
    auto gameOf = [](int client, int n) {
        return Game{100 + (client * 37 + n * 11) % 900, 1 + (client * 13 + n * 7) % 60,
                    1 + (client * 29 + n * 5) % 40, 1 + (client + n) % 3, 1 + (client * 2 + n) % 3,
                    1 + (client + 2 * n) % 3};
    };
    Game best{0, 0, 1 << 30, 3, 3, 3};
    long long total = 0;
    for (int c = 0; c < kClients; ++c) {
        for (int n = 0; n < kSavesEach; ++n) {
            const Game g = gameOf(c, n);
            best = {std::max(best.score, g.score), std::max(best.combo, g.combo), std::min(best.misses, g.misses),
                    std::min(best.medalGrade, g.medalGrade), std::min(best.medalCombo, g.medalCombo),
                    std::min(best.medalHit, g.medalHit)};
            total += g.score;
        }
    }
    std::vector<int> failures(kClients, 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            const ApiClient& client = clients_[static_cast<size_t>(c % 2)];
            for (int n = 0; n < kSavesEach; ++n) {
                const Game g = gameOf(c, n);
                if (client.saveGrade(uid, song, g.score, g.combo, g.misses, g.medalGrade, g.medalCombo,
                                     g.medalHit) != 200) {
                    ++failures[static_cast<size_t>(c)];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(std::count(failures.begin(), failures.end(), 0), kClients) << servers_[0]->log();
    for (const ApiClient& client : clients_) {
        const Rows row = songs(client, uid);
        EXPECT_EQ(std::vector<std::string>(row[0].begin() + 5, row[0].begin() + 11),
                  (std::vector<std::string>{std::to_string(best.score), std::to_string(best.combo),
                                            std::to_string(best.misses), std::to_string(best.medalGrade),
                                            std::to_string(best.medalCombo), std::to_string(best.medalHit)}));
        const Rows info = client.rows({{"api", "HTTP_GET_USER_INFO"}, {"uid", uid}});
        EXPECT_EQ(info[0][6], std::to_string(kClients * kSavesEach));
        EXPECT_EQ(info[0][8], std::to_string(total));
    }
}

// The database stops under a stream of saves and comes back: while it is down every save is
// answered with an error, never 200; once it is back both servers answer again by opening
// new connections, without a restart of their own.
TEST_F(MultiServerTest, ADatabaseRestartGivesErrorsWhileDownAndRecoveryWithoutAServerRestart) {
    constexpr int kAttemptsToRecover = 200;
    const std::string uid = clients_[0].registerPlayer(9200, "outage");
    const std::string song = songs(clients_[0], uid)[0][0];
    for (const ApiClient& client : clients_) ASSERT_EQ(client.saveGrade(uid, song, 10, 1, 1, 3, 3, 3), 200);

    ASSERT_TRUE(cluster_->stop()) << cluster_->error();
    for (size_t i = 0; i < clients_.size(); ++i) {
        for (int save = 0; save < 5; ++save) EXPECT_EQ(clients_[i].saveGrade(uid, song, 20, 1, 1, 3, 3, 3), 500);
        const Reply down = clients_[i].post({{"api", "HTTP_GET_USER_INFO"}, {"uid", uid}});
        EXPECT_EQ(down.status, 500);
        // The client gets a generic line; what the database said goes to the server's log.
        EXPECT_EQ(down.body, "storage failure: the request could not be completed; try again\n");
        EXPECT_TRUE(servers_[i]->waitForLog("storage failure: ")) << servers_[i]->log();
        EXPECT_NE(servers_[i]->log().find("PostgreSQL"), std::string::npos) << servers_[i]->log();
    }

    ASSERT_TRUE(cluster_->start()) << cluster_->error();
    for (size_t i = 0; i < clients_.size(); ++i) {
        int attempts = 0;
        while (attempts < kAttemptsToRecover && clients_[i].saveGrade(uid, song, 500 + static_cast<int>(i), 1, 1, 3, 3, 3) != 200) {
            ++attempts;
        }
        EXPECT_LT(attempts, kAttemptsToRecover) << "server " << i << " did not recover";
    }
    const Rows row = songs(clients_[1], uid);
    EXPECT_EQ(row[0][5], "501");
}

}  // namespace
}  // namespace servertest

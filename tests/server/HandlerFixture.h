#pragma once
// The API handler over real storage of one backend, in process: SQLite in a temporary
// folder, or PostgreSQL in a cluster of the test's own (skipped, saying so, where its server
// programs are not installed). The day and the rate limiters' clock are the test's to turn,
// so a rule's boundary is walked without waiting. One fixture per test; not thread-safe.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "AnswerWriter.h"
#include "ApiHandler.h"
#include "PostgresCluster.h"
#include "PostgresStorage.h"
#include "ServerFixture.h"
#include "SongCatalogue.h"
#include "SqliteStorage.h"
#include "Storage.h"
#include "support/TempFolder.h"

namespace servertest {

class HandlerFixture : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string error;
        catalogue_ = vonaro::server::SongCatalogue::load(VONARO_SERVER_CONTENT_DIR, error);
        ASSERT_TRUE(catalogue_) << error;
        if (GetParam() == Backend::Sqlite) {
            storage_ = std::make_unique<vonaro::server::SqliteStorage>(folder_ / "db.sqlite3", 2);
        } else {
            if (PostgresCluster::binDir().empty()) {
                GTEST_SKIP() << "PostgreSQL is not installed (no initdb under /usr/lib/postgresql; "
                                "scripts/setup --test installs it)";
            }
            cluster_ = std::make_unique<PostgresCluster>();
            ASSERT_TRUE(cluster_->running()) << cluster_->error();
            storage_ = std::make_unique<vonaro::server::PostgresStorage>(cluster_->url(), 2);
        }
        handler_ = std::make_unique<vonaro::server::ApiHandler>(*storage_, *catalogue_, [this] { return day_; });
    }

    // The handler's answer to a form body, as sent from `peer`.
    [[nodiscard]] vonaro::server::ApiAnswer send(const std::string& body, const std::string& peer = "-") const {
        return handler_->handle(body, "http://127.0.0.1:1", peer);
    }
    // The data of an answer that must be 200 (prefix and tail cut).
    std::string call(const std::string& body) const {
        const vonaro::server::ApiAnswer answer = send(body);
        EXPECT_EQ(answer.status, 200) << body << ": " << answer.body;
        if (answer.status != 200) return {};
        const std::string data = answer.body.substr(vonaro::server::AnswerWriter::kPrefix.size());
        return data.substr(0, data.size() - vonaro::server::AnswerWriter::kTail.size());
    }
    // Registers the host id, keeps the key the answer issues and returns the game id.
    std::string registerPlayer(int64_t hostId, const std::string& nickname) {
        const std::string answer = call("api=HTTP_GET_UID&qex_uid=" + std::to_string(hostId) + "&nickname=" + nickname +
                                        "&avatar_url=&qex_coin=0");
        const std::string uid = answer.substr(0, answer.find('|'));
        keys_[uid] = answer.substr(answer.find('|') + 1);
        return uid;
    }

    // A plain valid game of song 1, to change a field of.
    static vonaro::server::Grade plainGrade(int64_t score = 100) {
        vonaro::server::Grade grade;
        grade.songId = "1";
        grade.score = score;
        grade.combo = 1;
        grade.misses = 0;
        return grade;
    }
    [[nodiscard]] std::string gradeBody(const std::string& uid, const vonaro::server::Grade& g) const {
        const auto key = keys_.find(uid);
        std::string body = "api=HTTP_SAVE_GAME_GRADE&uid=" + uid + "&key=" + (key == keys_.end() ? "" : key->second) +
                           "&song_id=" + g.songId + "&max_score=" + std::to_string(g.score) +
                           "&max_combo=" + std::to_string(g.combo) + "&min_miss=" + std::to_string(g.misses) +
                           "&medal_grade=" + std::to_string(g.medalGrade) + "&medal_combo=" +
                           std::to_string(g.medalCombo) + "&medal_hit=" + std::to_string(g.medalHit);
        if (!g.replay.empty()) body += "&replay=" + g.replay;
        return body;
    }
    void save(const std::string& uid, const vonaro::server::Grade& grade) { EXPECT_EQ(call(gradeBody(uid, grade)), "1"); }
    void save(const std::string& uid, int64_t score) { save(uid, plainGrade(score)); }
    [[nodiscard]] const std::string& keyOf(const std::string& uid) { return keys_[uid]; }

    std::unique_ptr<PostgresCluster> cluster_;  // before the storage: it goes after it
    TempFolder folder_;
    std::optional<vonaro::server::SongCatalogue> catalogue_;
    std::unique_ptr<vonaro::server::Storage> storage_;
    std::unique_ptr<vonaro::server::ApiHandler> handler_;
    int64_t day_ = 20000;
    std::map<std::string, std::string> keys_;  // by game id
};

}  // namespace servertest

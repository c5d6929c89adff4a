#pragma once
// A test with its own vonaro-server: a fresh data directory, the server started on a free
// port of 127.0.0.1 and a client for it. restart() stops the server and starts a new one on
// the same data directory and database. BackendServerFixture runs the same tests once per
// database backend: SQLite in the data directory, or PostgreSQL in a cluster of the test's
// own (skipped, saying so, only where PostgreSQL's server programs are not installed).

#include <gtest/gtest.h>

#include <memory>

#include "ApiClient.h"
#include "PostgresCluster.h"
#include "ServerProcess.h"
#include "support/TempFolder.h"

namespace servertest {

enum class Backend { Sqlite, Postgresql };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgresql";
}

inline auto allBackends() {
    return ::testing::Values(Backend::Sqlite, Backend::Postgresql);
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (backend() == Backend::Postgresql) {
            if (PostgresCluster::binDir().empty()) {
                GTEST_SKIP() << "PostgreSQL is not installed (no initdb under /usr/lib/postgresql; "
                                "scripts/setup --test installs it)";
            }
            cluster_ = std::make_unique<PostgresCluster>();
            ASSERT_TRUE(cluster_->running()) << cluster_->error();
        }
        start();
    }

    [[nodiscard]] virtual Backend backend() const { return Backend::Sqlite; }
    // The server's --db arguments for the backend in use.
    [[nodiscard]] std::vector<std::string> databaseArgs() const {
        if (cluster_ == nullptr) return {};
        return {"--db", cluster_->url()};
    }

    // The server's arguments besides its database: by default a server that saves plain
    // grades without a replay (the protocol these suites check); a suite that overrides it
    // names all it needs.
    [[nodiscard]] virtual std::vector<std::string> serverArgs() const { return {"--no-require-replay"}; }

    void start() {
        std::vector<std::string> args = databaseArgs();
        const std::vector<std::string> extra = serverArgs();
        args.insert(args.end(), extra.begin(), extra.end());
        server_ = std::make_unique<ServerProcess>(data_.path(), args);
        ASSERT_TRUE(server_->ready()) << "the server printed no ready line: " << server_->output() << server_->log();
        client_ = std::make_unique<ApiClient>(server_->port());
    }
    void restart() {
        ASSERT_EQ(server_->stop(), 0) << server_->log();
        start();
    }

    [[nodiscard]] const ApiClient& api() const { return *client_; }
    [[nodiscard]] ServerProcess& server() { return *server_; }

    // The player's song rows (api 6).
    [[nodiscard]] Rows songs(const std::string& uid) const {
        return api().rows({{"api", "HTTP_QUERY_USER_SONGS"}, {"uid", uid}});
    }
    [[nodiscard]] Rows userInfo(const std::string& uid) const {
        return api().rows({{"api", "HTTP_GET_USER_INFO"}, {"uid", uid}});
    }

    std::unique_ptr<PostgresCluster> cluster_;  // before the server: it goes after it
    TempFolder data_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<ApiClient> client_;
};

class BackendServerFixture : public ServerFixture, public ::testing::WithParamInterface<Backend> {
protected:
    [[nodiscard]] Backend backend() const override { return GetParam(); }
};

}  // namespace servertest

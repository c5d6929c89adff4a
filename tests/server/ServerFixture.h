#pragma once
// A test with its own vonaro-server: a fresh data directory, the server started on a free
// port of 127.0.0.1 and a client for it. restart() stops the server and starts a new one on
// the same data directory.

#include <gtest/gtest.h>

#include <memory>

#include "ApiClient.h"
#include "ServerProcess.h"
#include "support/TempFolder.h"

namespace servertest {

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start() {
        server_ = std::make_unique<ServerProcess>(data_.path());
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

    TempFolder data_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<ApiClient> client_;
};

}  // namespace servertest

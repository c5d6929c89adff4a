#pragma once
// A fixture for tests that run vonaro-headless against a real vonaro-server: the server on a
// free port with its data in a fresh folder, and run(...) starting the host without drawing
// or sound, with its own cache and data folders, pointed at that server.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeadlessProcess.h"
#include "ServerProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"

namespace e2e {

class HostAgainstServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (ServerProcess::binary().empty()) GTEST_SKIP() << "this build has no game server";
        server = std::make_unique<ServerProcess>(temp_ / "server", 60, std::vector<std::string>{"--allow-autoplay"});
        ASSERT_TRUE(server->started()) << server->output();
    }
    // The host with `args` after the fixture's own flags (a later --server wins), in this
    // process's environment changed by `environment`.
    HostRun run(std::vector<std::string> args, const EnvironmentChanges& environment = {}) {
        std::vector<std::string> all{"--audio",    "null",          "--resources", resourcesDir(),
                                     "--cache-dir", temp_ / "cache", "--data-dir",  temp_ / "data",
                                     "--no-render", "--server",      server->base(), "--verbose"};
        all.insert(all.end(), args.begin(), args.end());
        HostRun result = runProgram(headlessBinary(), all, environment);
        EXPECT_FALSE(result.timedOut) << result.transcript();
        return result;
    }
    std::string file(const std::string& name) const { return temp_ / name; }

    TempFolder temp_;
    std::unique_ptr<ServerProcess> server;
};

}  // namespace e2e

// libcurl, and the TLS libraries it brings, are loaded by the first transfer: the headless host
// is run against a real game server with the dynamic loader reporting every library it opens
// (LD_DEBUG=libs). A run that ends before its first frame opens none of them; one that reaches
// the main menu's first request loads libcurl and registers the player through it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "DumpFiles.h"
#include "HostAgainstServerTest.h"
#include "support/EmulatedCommand.h"

namespace e2e {
namespace {

constexpr const char* kTransferLibraries[] = {"libcurl.so", "libssl.so", "libgnutls.so"};

struct RunCase {
    const char* seconds;
    bool transfers;  // the run reaches the main menu's first request
};

class TransferLibrariesTest : public HostAgainstServerTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TransferLibrariesTest, LibcurlComesWithTheFirstTransferAndCarriesIt) {
#ifndef VONARO_CURL_AT_RUN_TIME
    GTEST_SKIP() << "this build links libcurl (VONARO_CURL_AT_RUN_TIME=OFF)";
#endif
    if (testsupport::underEmulator())
        GTEST_SKIP() << "under a cross build's emulator LD_DEBUG reports the emulator's own libraries, not the host's";
    const RunCase& c = GetParam();
    std::vector<std::string> args{"--seconds", c.seconds};
    if (c.transfers) args.insert(args.end(), {"--dump", c.seconds + std::string(":") + file("menu.json")});
    const HostRun host = run(args, {{"LD_DEBUG", "libs"}});
    ASSERT_EQ(host.exitCode, 0) << host.transcript();
    ASSERT_NE(host.err.find("libc.so"), std::string::npos) << "the loader reported nothing\n" << host.err;
    for (const char* library : kTransferLibraries) {
        EXPECT_EQ(host.err.find(library) != std::string::npos, c.transfers) << library << "\n" << host.err;
    }
    if (!c.transfers) return;
    const nlohmann::json menu = readDump(file("menu.json"));
    ASSERT_FALSE(menu.is_null()) << host.transcript();
    const nlohmann::json& players = menu["tables"]["UserInfo::userInfo"];
    ASSERT_TRUE(players.is_array() && !players.empty()) << menu["tables"].dump();
    EXPECT_FALSE(players[0][0].get<std::string>().empty()) << "the server gave the player an id";
    EXPECT_EQ(host.err.find("libcurl is not available"), std::string::npos) << host.err;
}

INSTANTIATE_TEST_SUITE_P(Runs, TransferLibrariesTest,
                         ::testing::Values(RunCase{"0", false}, RunCase{"2.5", true}),
                         [](const auto& test) { return std::string(test.param.transfers ? "Transfers" : "NoFrame"); });

}  // namespace
}  // namespace e2e

// The game against a server with a host key: a device whose host profile holds the platform's
// assertion registers and loads its player; a second device of the same account without one
// is refused; with a newer assertion it claims the same game id.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <memory>

#include "DumpFiles.h"
#include "HeadlessProcess.h"
#include "HostAssertion.h"
#include "ServerProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

using vonaro::server::HostAssertion;

constexpr int kAccount = 4817263;

class HostAssertionServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (ServerProcess::binary().empty()) GTEST_SKIP() << "this build has no game server";
        keys_ = HostAssertion::generateKeys();
        server_ = std::make_unique<ServerProcess>(temp_ / "server", 60,
                                                  std::vector<std::string>{"--host-key", keys_.publicKeyHex});
        ASSERT_TRUE(server_->started()) << server_->output();
    }

    // A device: its own data folder and a profile of the account, with an assertion dated
    // `offset` seconds from now, or none. The user row of its main menu after the start-up chain.
    std::vector<std::string> launch(const std::string& device, std::optional<int> offset) {
        const std::string profile = temp_ / (device + ".txt");
        std::ofstream out(profile);
        out << "uid = " << kAccount << "\nnickname = Mika\n";
        if (offset) {
            const auto seed = HostAssertion::fromHex(keys_.seedHex, HostAssertion::kSeedBytes);
            out << "assertion = " << HostAssertion::sign({kAccount, std::time(nullptr) + *offset}, *seed) << "\n";
        }
        out.close();
        const std::string dump = temp_ / (device + ".json");
        const HostRun host = runHeadless({"--audio", "null", "--resources", resourcesDir(), "--cache-dir",
                                          temp_ / (device + "-cache"), "--data-dir", temp_ / (device + "-data"),
                                          "--no-render", "--server", server_->base(), "--profile", profile,
                                          "--seconds", "3", "--dump", "2.5:" + dump});
        EXPECT_EQ(host.exitCode, 0) << host.transcript();
        const nlohmann::json menu = readDump(dump);
        const nlohmann::json& table = menu["tables"]["UserInfo::userInfo"];
        if (!table.is_array() || table.empty()) return {};
        return table[0].get<std::vector<std::string>>();
    }

    TempFolder temp_;
    HostAssertion::KeyPair keys_;
    std::unique_ptr<ServerProcess> server_;
};

TEST_F(HostAssertionServerTest, TheHostsWordRegistersAndClaimsAndNothingElseDoes) {
    const std::vector<std::string> first = launch("phone", 0);
    ASSERT_GT(first.size(), 8u) << "registered and the user row loaded";
    EXPECT_EQ(first[1], std::to_string(kAccount));
    std::ifstream defaults(temp_ / "phone-data/UserDefault.txt");
    const std::string kept((std::istreambuf_iterator<char>(defaults)), std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find("player_key " + server_->base() + " " + std::to_string(kAccount)), std::string::npos) << kept;

    EXPECT_TRUE(launch("stranger", std::nullopt).empty()) << "a device without the host's word is refused";

    const std::vector<std::string> claimed = launch("tablet", 1);
    ASSERT_GT(claimed.size(), 8u) << "a newer assertion claims the account's id";
    EXPECT_EQ(claimed[0], first[0]);
}

}  // namespace
}  // namespace e2e

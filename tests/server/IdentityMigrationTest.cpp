// Players from before keys existed keep their ids and grades and get a key at their next
// registration; the platform's tool signs a profile whose assertion the server then accepts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "PostgresConnection.h"
#include "ServerFixture.h"
#include "SqliteConnection.h"
#include "Storage.h"
#include "engine/platform/HostProfile.h"
#include "support/EmulatedCommand.h"

namespace servertest {
namespace {

class IdentityMigrationTest : public BackendServerFixture {
protected:
    // Turns the database back into one of the version before keys: no key columns.
    void makeKeyless() {
        for (const char* sql : {"ALTER TABLE players DROP COLUMN key_hash", "ALTER TABLE players DROP COLUMN claimed_at",
                                "UPDATE schema_version SET version = 2"}) {
            if (cluster_ != nullptr) {
                vonaro::server::PostgresConnection(cluster_->url()).execute(sql);
            } else {
                vonaro::server::SqliteConnection(data_ / "vonaro.sqlite3").execute(sql);
            }
        }
    }
};

INSTANTIATE_TEST_SUITE_P(, IdentityMigrationTest, allBackends(), backendName);

TEST_P(IdentityMigrationTest, AKeylessPlayerKeepsIdAndGradesAndGetsAKeyAtTheNextRegistration) {
    const std::string uid = api().registerPlayer(7800, "old");
    ASSERT_EQ(api().saveGrade(uid, "1", 4321, 5, 0, 1, 1, 1), 200);
    ASSERT_EQ(server().stop(), 0);
    makeKeyless();
    start();
    const Reply keyless = api().post({{"api", "HTTP_GET_USER_INFO"}, {"uid", uid}, {"key", std::string(64, '0')}});
    EXPECT_EQ(keyless.status, 403) << keyless.body;
    EXPECT_NE(keyless.body.find("register again"), std::string::npos) << keyless.body;

    const Fields again{{"api", "HTTP_GET_UID"}, {"qex_uid", "7800"}, {"nickname", "old"}, {"avatar_url", ""}, {"qex_coin", "1"}};
    const Rows issued = api().rows(again);
    ASSERT_EQ(issued.size(), 1u);
    ASSERT_EQ(issued[0].size(), 2u) << "a key is issued to the keyless player";
    EXPECT_EQ(issued[0][0], uid);
    const Rows info = api().rows({{"api", "HTTP_GET_USER_INFO"}, {"uid", uid}, {"key", issued[0][1]}});
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0][8], "4321") << "the grades stay";
    EXPECT_EQ(api().post(again).status, 403) << "once keyed, the id is no longer first come";
}

#ifdef VONARO_HOSTSIGN_BINARY
// Runs vonaro-hostsign with `args` (paths of the test's own folder) and returns its output.
std::string hostsign(const std::string& args, int& status) {
    std::string output;
    FILE* pipe = popen((testsupport::shellCommandFor(VONARO_HOSTSIGN_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    status = pclose(pipe);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

class HostSignTest : public ServerFixture {
protected:
    void SetUp() override {
        secret_ = keys_ / "platform.secret";
        int status = -1;
        publicKey_ = hostsign("keygen '" + secret_ + "'", status);
        ASSERT_EQ(status, 0) << publicKey_;
        ServerFixture::SetUp();
    }
    [[nodiscard]] std::vector<std::string> serverArgs() const override { return {"--no-require-replay", "--host-key", publicKey_}; }

    TempFolder keys_;
    std::string secret_;
    std::string publicKey_;
};

TEST_F(HostSignTest, AProfileSignedByThePlatformsToolRegistersAndAnOldSignatureDoesNot) {
    struct stat info {};
    ASSERT_EQ(stat(secret_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "the secret is readable by its owner only";
    int status = -1;
    EXPECT_EQ(hostsign("public '" + secret_ + "'", status), publicKey_);
    hostsign("keygen '" + secret_ + "'", status);
    EXPECT_NE(status, 0) << "keygen never overwrites a secret";
    EXPECT_NE(server().output().find("host assertions checked with host key " + publicKey_), std::string::npos)
        << server().output();

    const std::string profilePath = keys_ / "profile.txt";
    std::ofstream(profilePath) << "uid = 7900\nnickname = Signed\nassertion = stale\n";
    const std::string assertion = hostsign("sign '" + secret_ + "' '" + profilePath + "'", status);
    ASSERT_EQ(status, 0) << assertion;
    std::string error;
    const auto profile = engine::HostProfile::load(profilePath, error);
    ASSERT_TRUE(profile) << error;
    EXPECT_EQ(profile->assertion, assertion) << "the old assertion line was replaced";
    EXPECT_EQ(profile->nickname, "Signed");

    Fields registration{{"api", "HTTP_GET_UID"}, {"qex_uid", "7900"}, {"nickname", "Signed"}, {"avatar_url", ""},
                        {"qex_coin", "0"}};
    EXPECT_EQ(api().post(registration).status, 403) << "with a host key, a new id needs the host's word";
    registration.emplace_back("assertion", profile->assertion);
    const Rows rows = api().rows(registration);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 2u) << "registered with a key";

    const std::string old = hostsign("sign '" + secret_ + "' '" + profilePath + "' --time 1000", status);
    ASSERT_EQ(status, 0) << old;
    registration.back().second = old;
    registration[1].second = "7901";
    const Reply refused = api().post(registration);
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.body.find("for another host id"), std::string::npos) << refused.body;
}
#endif

TEST(FirstComeModeTest, TheServerSaysSoAtStart) {
    TempFolder data;
    ServerProcess server(data.path());
    ASSERT_TRUE(server.ready());
    EXPECT_NE(server.output().find("first-come mode"), std::string::npos) << server.output();
}

}  // namespace
}  // namespace servertest

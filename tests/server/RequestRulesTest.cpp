// The server's refusals at the edge of each field's range, the identity rules (host
// assertions' age, a claim once) and each rate limit on its own, through the handler over
// SQLite in process. Each row sits just inside or just outside a limit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "HostAssertion.h"
#include "PlayerKey.h"

namespace servertest {
namespace {

using vonaro::server::ApiHandler;
using vonaro::server::HostAssertion;
using vonaro::server::IdentitySettings;
using vonaro::server::PlayerGate;

class RequestRulesTest : public HandlerFixture {
protected:
    // Swaps in identity settings with the test's clocks.
    void guard(const IdentitySettings& settings) {
        handler_->guardIdentities(
            settings, [this] { return wallNow_; }, [this] { return limiterNow_; });
    }
    static std::string registration(int64_t hostId, const std::string& extra = "", const std::string& nickname = "n",
                                    const std::string& avatar = "") {
        return "api=HTTP_GET_UID&qex_uid=" + std::to_string(hostId) + "&nickname=" + nickname + "&avatar_url=" + avatar +
               "&qex_coin=0" + extra;
    }

    int64_t wallNow_ = 1800000000;
    double limiterNow_ = 1000.0;
};

INSTANTIATE_TEST_SUITE_P(, RequestRulesTest, ::testing::Values(Backend::Sqlite), backendName);

TEST_P(RequestRulesTest, GradeFieldsAreTakenUpToTheirLimitAndRefusedPastIt) {
    const std::string uid = registerPlayer(1, "a");
    const int64_t ceiling = catalogue_->find("1")->noteCeiling;
    ASSERT_GT(ceiling, 0);
    struct Row {
        const char* what;
        vonaro::server::Grade grade;
        int status;
    };
    const auto with = [](auto change) {
        vonaro::server::Grade grade = plainGrade();
        change(grade);
        return grade;
    };
    const std::vector<Row> rows = {
        {"score 0", with([](vonaro::server::Grade& g) { g.score = 0; }), 200},
        {"score -1", with([](vonaro::server::Grade& g) { g.score = -1; }), 400},
        {"score 2^31-1", with([](vonaro::server::Grade& g) { g.score = 2147483647; }), 200},
        {"score 2^31", with([](vonaro::server::Grade& g) { g.score = 2147483648LL; }), 400},
        {"combo at the ceiling", with([&](vonaro::server::Grade& g) { g.combo = ceiling; }), 200},
        {"combo past the ceiling", with([&](vonaro::server::Grade& g) { g.combo = ceiling + 1; }), 400},
        {"combo -1", with([](vonaro::server::Grade& g) { g.combo = -1; }), 400},
        {"misses at the ceiling", with([&](vonaro::server::Grade& g) { g.misses = ceiling; }), 200},
        {"misses past the ceiling", with([&](vonaro::server::Grade& g) { g.misses = ceiling + 1; }), 400},
        {"medals 0", with([](vonaro::server::Grade& g) { g.medalGrade = g.medalCombo = g.medalHit = 0; }), 200},
        {"grade medal 4", with([](vonaro::server::Grade& g) { g.medalGrade = 4; }), 400},
        {"combo medal 4", with([](vonaro::server::Grade& g) { g.medalCombo = 4; }), 400},
        {"hit medal 4", with([](vonaro::server::Grade& g) { g.medalHit = 4; }), 400},
        {"hit medal -1", with([](vonaro::server::Grade& g) { g.medalHit = -1; }), 400},
        {"unknown song", with([](vonaro::server::Grade& g) { g.songId = "999"; }), 404},
    };
    for (const Row& row : rows) EXPECT_EQ(send(gradeBody(uid, row.grade)).status, row.status) << row.what;
}

TEST_P(RequestRulesTest, RegistrationAndListFieldsAreTakenUpToTheirLimitAndRefusedPastIt) {
    const auto idList = [](size_t count) {
        std::string ids;
        for (size_t i = 1; i <= count; ++i) ids += (i > 1 ? "|" : "") + std::to_string(i);
        return ids;
    };
    const std::string avatarHead = "http://example.org/";
    struct Row {
        std::string body;
        int status;
    };
    const std::vector<Row> rows = {
        {registration(1, "", std::string(ApiHandler::kMaxNicknameBytes, 'x')), 200},
        {registration(2, "", std::string(ApiHandler::kMaxNicknameBytes + 1, 'x')), 400},
        {registration(3, "", "n", avatarHead + std::string(ApiHandler::kMaxAvatarBytes - avatarHead.size(), 'a')), 200},
        {registration(4, "", "n", avatarHead + std::string(ApiHandler::kMaxAvatarBytes + 1 - avatarHead.size(), 'a')),
         400},
        {"api=HTTP_GET_FRIEND_LIST&friend_ids=" + idList(ApiHandler::kMaxFriendIds), 200},
        {"api=HTTP_GET_FRIEND_LIST&friend_ids=" + idList(ApiHandler::kMaxFriendIds + 1), 400},
        {"api=HTTP_GET_RECOMMAND_LIST&friend_ids=" + idList(ApiHandler::kMaxFriendIds), 200},
        {"api=HTTP_GET_RECOMMAND_LIST&friend_ids=" + idList(ApiHandler::kMaxFriendIds + 1), 400},
        {"api=HTTP_GET_FRIEND_LIST&friend_ids=1&page=1&page_size=1", 200},
        {"api=HTTP_GET_FRIEND_LIST&friend_ids=1&page=0", 400},
        {"api=HTTP_GET_FRIEND_LIST&friend_ids=1&page_size=0", 400},
        {"api=HTTP_GET_FRIEND_LIST&friend_ids=-2147483648|2147483647", 200},
        {"api=HTTP_GET_FRIEND_LIST&friend_ids=2147483648", 400},
        {registration(-2147483649LL), 400},
    };
    for (const Row& row : rows) EXPECT_EQ(send(row.body).status, row.status) << row.body.substr(0, 120);
}

TEST_P(RequestRulesTest, AHostAssertionIsTakenFromItsOldestToItsNewestAllowedAgeAndClaimsOnce) {
    const HostAssertion::KeyPair keys = HostAssertion::generateKeys();
    IdentitySettings settings;
    settings.hostKey = *HostAssertion::fromHex(keys.publicKeyHex, HostAssertion::kPublicKeyBytes);
    guard(settings);
    const std::string seed = *HostAssertion::fromHex(keys.seedHex, HostAssertion::kSeedBytes);
    const auto assertion = [&](int64_t hostId, int64_t age) {
        return "&assertion=" + HostAssertion::sign({hostId, wallNow_ - age}, seed);
    };
    struct Row {
        int64_t hostId;
        int64_t age;  // seconds before the server's clock; negative: ahead of it
        int status;
    };
    const int64_t maxAge = settings.assertionMaxAgeSeconds;
    const int64_t skew = PlayerGate::kFutureSkewSeconds;
    const std::vector<Row> rows = {
        {1, maxAge, 200}, {2, maxAge + 1, 403}, {3, -skew, 200}, {4, -skew - 1, 403}, {5, 0, 200},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(send(registration(row.hostId, assertion(row.hostId, row.age))).status, row.status)
            << "host id " << row.hostId << ", " << row.age << " s old";
    }
    // The assertion that claimed host id 5 cannot claim it again; a newer one can.
    EXPECT_EQ(send(registration(5, assertion(5, 0))).status, 403);
    wallNow_ += 1;
    EXPECT_EQ(send(registration(5, assertion(5, 0))).status, 200);
}

TEST_P(RequestRulesTest, AKeylessPlayerFromBeforeKeysIsIssuedOneInFirstComeMode) {
    const std::string uid = registerPlayer(7, "old");
    // The player as a database from before keys holds it: no key hash.
    ASSERT_TRUE(storage_->updatePlayer({7, "old", "", 0}, vonaro::server::PlayerKey::hash(keyOf(uid)), "", 0));
    const std::string answer = call(registration(7));
    EXPECT_EQ(answer.substr(0, answer.find('|')), uid);
    EXPECT_NE(answer.find('|'), std::string::npos) << "a key is issued: " << answer;
}

// Each limit on its own, the others off, so that no limit hides another's absence.
TEST_P(RequestRulesTest, EachRateLimitRefusesItsOwnCallerPastItsCountAndRefillsInTime) {
    struct Row {
        const char* what;
        unsigned IdentitySettings::*limit;
    };
    const std::vector<Row> rows = {
        {"registrations per address", &IdentitySettings::addressRegistrationsPerMinute},
        {"registrations per host id", &IdentitySettings::playerRegistrationsPerMinute},
        {"grade saves per address", &IdentitySettings::addressWritesPerMinute},
        {"grade saves per player", &IdentitySettings::playerWritesPerMinute},
    };
    int64_t hostId = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        IdentitySettings settings;
        settings.addressRegistrationsPerMinute = settings.playerRegistrationsPerMinute = 0;
        settings.addressWritesPerMinute = settings.playerWritesPerMinute = 0;
        settings.*(row.limit) = 2;
        const bool registrations = row.limit == &IdentitySettings::addressRegistrationsPerMinute ||
                                   row.limit == &IdentitySettings::playerRegistrationsPerMinute;
        const bool perAddress = row.limit == &IdentitySettings::addressRegistrationsPerMinute ||
                                row.limit == &IdentitySettings::addressWritesPerMinute;
        const std::string uid = registerPlayer(++hostId, "p");
        const std::string other = registerPlayer(++hostId, "q");
        const int64_t ownHost = hostId - 1;
        guard(settings);  // fresh buckets, after the registrations above
        // The limited call: a registration with the player's key, or a grade save.
        const auto callOf = [&](const std::string& player, int64_t host, const std::string& peer) {
            const std::string body = registrations ? registration(host, "&key=" + keyOf(player)) : gradeBody(player, plainGrade());
            return send(body, peer);
        };
        for (int i = 0; i < 2; ++i) EXPECT_EQ(callOf(uid, ownHost, "10.0.0.1").status, 200);
        const auto refused = callOf(uid, ownHost, "10.0.0.1");
        EXPECT_EQ(refused.status, 429);
        EXPECT_EQ(refused.retryAfterSeconds, 30) << "one token of two a minute";
        // Another caller is not limited by this caller's bucket.
        EXPECT_EQ(perAddress ? callOf(uid, ownHost, "10.0.0.2").status : callOf(other, hostId, "10.0.0.1").status, 200);
        limiterNow_ += 29.5;
        EXPECT_EQ(callOf(uid, ownHost, "10.0.0.1").status, 429) << "a token is not back before its time";
        limiterNow_ += 1.0;
        EXPECT_EQ(callOf(uid, ownHost, "10.0.0.1").status, 200) << "a token is back after 30 s";
    }
}

}  // namespace
}  // namespace servertest

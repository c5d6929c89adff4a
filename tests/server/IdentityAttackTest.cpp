// Attacks on players' identities, each refused with its documented status and nothing
// changed, while the honest player's own calls, made from another address all along, are
// all answered 200. Runs on both backends, in first-come mode and with a host key.

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "HostAssertion.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

using vonaro::server::HostAssertion;

constexpr int kVictimHost = 7700;
constexpr int kAttackerHost = 7701;
// Passed to the server as its limit and used again as the length of the flood. The expected log
// line further down spells out 30, so the two must change together.
constexpr int kAddressRegistrations = 30;
// Other loopback addresses reach the same server but count as separate clients, which is what lets
// the per-address limits be tested on one machine.
const std::string kHonestAddress = "127.0.0.2";
const std::string kFloodAddress = "127.0.0.3";

// The call is stored as a function so that it runs only after the state before it has been
// recorded.
struct Attack {
    const char* what;
    std::function<Reply()> run;
    int status;
};

int64_t now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// Each test starts with two registered players, one of whom already has a grade. The honest
// player, the flood and the default client each use a client of their own, so that calls from one
// address do not spend another's allowance. The second parameter says whether the server is given
// a host key.
class IdentityAttackTest : public ServerFixture, public ::testing::WithParamInterface<std::tuple<Backend, bool>> {
protected:
    void SetUp() override {
        // The keys must exist before the base set-up, because the server is started there with
        // arguments that include the public key.
        if (hostKeyMode()) keys_ = HostAssertion::generateKeys();
        ServerFixture::SetUp();
        // A fatal failure or a skip in the base set-up only returns from that function. Without
        // this check the lines below would use a server that may not be running.
        if (HasFatalFailure() || IsSkipped()) return;
        honest_ = std::make_unique<ApiClient>(server().port(), kHonestAddress);
        flooder_ = std::make_unique<ApiClient>(server().port(), kFloodAddress);
        victimUid_ = registerFresh(*honest_, kVictimHost, "victim", victimKey_);
        attackerUid_ = registerFresh(api(), kAttackerHost, "attacker", attackerKey_);
        ASSERT_FALSE(victimUid_.empty());
        ASSERT_FALSE(attackerUid_.empty());
        // A saved grade gives the player a score, a song and a rank, so that a change to any of
        // them would show.
        ASSERT_EQ(honest_->post(grade(victimUid_, victimKey_, 300)).status, 200);
    }

    [[nodiscard]] Backend backend() const override { return std::get<0>(GetParam()); }
    [[nodiscard]] bool hostKeyMode() const { return std::get<1>(GetParam()); }
    [[nodiscard]] std::vector<std::string> serverArgs() const override {
        // The grades sent here carry no replay, so the server is told not to require one. The
        // write limit of 20 leaves room for the honest address: in the longest test it saves one
        // grade in the set-up and one after each of the 15 attempts, 16 in all. The flood test
        // goes past the limit with 25.
        std::vector<std::string> args = {"--no-require-replay", "--address-registrations", std::to_string(kAddressRegistrations),
                                         "--address-writes", "20"};
        if (hostKeyMode()) args.insert(args.end(), {"--host-key", keys_.publicKeyHex});
        return args;
    }

    // Needs the generated seed, which exists only in host key mode, so callers check the mode
    // first. The time is a parameter so that a test can date an assertion in the past or the
    // future.
    [[nodiscard]] std::string assertion(int64_t hostId, int64_t time) const {
        return HostAssertion::sign({hostId, time}, *HostAssertion::fromHex(keys_.seedHex, HostAssertion::kSeedBytes));
    }
    static Fields registration(int hostId, const std::string& nickname, Fields extra = {}) {
        Fields fields{{"api", "HTTP_GET_UID"}, {"qex_uid", std::to_string(hostId)}, {"nickname", nickname},
                      {"avatar_url", "http://avatars.example/" + nickname + ".png"}, {"qex_coin", "77"}};
        fields.insert(fields.end(), extra.begin(), extra.end());
        return fields;
    }
    // An empty key leaves the field out altogether, so the call is sent with no key and not with a
    // blank one.
    static Fields grade(const std::string& uid, const std::string& key, int score) {
        Fields fields{{"api", "HTTP_SAVE_GAME_GRADE"}, {"uid", uid}, {"song_id", "1"},
                      {"max_score", std::to_string(score)}, {"max_combo", "2"}, {"min_miss", "0"},
                      {"medal_grade", "3"}, {"medal_combo", "3"}, {"medal_hit", "3"}};
        if (!key.empty()) fields.emplace_back("key", key);
        return fields;
    }
    static Fields own(const char* call, const std::string& uid, const std::string& key) {
        Fields fields{{"api", call}, {"uid", uid}};
        if (!key.empty()) fields.emplace_back("key", key);
        return fields;
    }

    // Registers a new host id as its honest game would (with a fresh assertion when the
    // server wants one); the game id, and the issued key in `key`.
    std::string registerFresh(const ApiClient& client, int hostId, const std::string& nickname, std::string& key) {
        Fields extra;
        if (hostKeyMode()) extra.emplace_back("assertion", assertion(hostId, now()));
        const Rows rows = client.rows(registration(hostId, nickname, extra));
        // A first registration answers one row of two fields, the game id and the key. Any other
        // answer gives an empty id and leaves the key untouched, which the set-up then catches.
        if (rows.size() != 1 || rows[0].size() != 2) return {};
        key = rows[0][1];
        return rows[0][0];
    }

    // What an attack could have changed about the victim, as the victim's game sees it.
    std::string victimState() const {
        return honest_->post(own("HTTP_GET_USER_INFO", victimUid_, victimKey_)).body +
               honest_->post(own("HTTP_QUERY_USER_SONGS", victimUid_, victimKey_)).body +
               api().post({{"api", "HTTP_GET_RANK"}, {"colName", "total_score"}}).body;
    }

    // Every call of the victim's game, each answered 200.
    void honestCallsSucceed(const char* during) {
        const Reply registered = honest_->post(registration(kVictimHost, "victim", {{"key", victimKey_}}));
        EXPECT_EQ(registered.status, 200) << during << ": " << registered.body;
        // Registering again with the right key answers the game id alone; the key is not sent a
        // second time.
        EXPECT_EQ(ApiClient::split(ApiClient::data(registered.body)), (Rows{{victimUid_}})) << during;
        for (const char* call : {"HTTP_GET_USER_INFO", "HTTP_QUERY_USER_SONGS"}) {
            const Reply reply = honest_->post(own(call, victimUid_, victimKey_));
            EXPECT_EQ(reply.status, 200) << during << ": " << call << ": " << reply.body;
        }
        // This save really changes the player's record, so a state recorded before this call
        // cannot be compared with one taken after it.
        const Reply saved = honest_->post(grade(victimUid_, victimKey_, 10));
        EXPECT_EQ(saved.status, 200) << during << ": " << saved.body;
    }

    std::unique_ptr<ApiClient> honest_;
    std::unique_ptr<ApiClient> flooder_;
    // Stays empty in first-come mode.
    HostAssertion::KeyPair keys_;
    std::string victimUid_, victimKey_, attackerUid_, attackerKey_;
};

// Test names may hold only letters, digits and underscores and must differ, so the two parameters
// are joined without a separator, as in SqliteHostKey.
std::string caseName(const ::testing::TestParamInfo<std::tuple<Backend, bool>>& info) {
    return std::string(std::get<0>(info.param) == Backend::Sqlite ? "Sqlite" : "Postgresql") +
           (std::get<1>(info.param) ? "HostKey" : "FirstCome");
}

INSTANTIATE_TEST_SUITE_P(, IdentityAttackTest, ::testing::Combine(allBackends(), ::testing::Bool()), caseName);

TEST_P(IdentityAttackTest, EveryAttackIsRefusedAndTheHonestPlayerIsNeverTurnedAway) {
    const HostAssertion::KeyPair foreign = HostAssertion::generateKeys();
    const std::string foreignSigned = HostAssertion::sign(
        {kVictimHost, now()}, *HostAssertion::fromHex(foreign.seedHex, HostAssertion::kSeedBytes));
    // In first-come mode there is no host key to sign with, so the foreign assertion stands in for
    // each of the others. The rows that depend on a host key then all check the same thing: an
    // assertion does not replace the missing key.
    const std::string fresh = hostKeyMode() ? assertion(kVictimHost, now()) : foreignSigned;
    std::string forged = fresh;
    // A last character of 0 becomes 1 and any other becomes 0, so the copy always differs from the
    // original while keeping its length.
    forged[forged.size() - 1] = forged.back() == '0' ? '1' : '0';
    // The extra fields are captured by value because the call runs later, in the loop. The changed
    // nickname would appear in the recorded state if a registration got through.
    const auto takeOver = [this](Fields extra) {
        return [this, extra] { return api().post(registration(kVictimHost, "PWNED", extra)); };
    };
    // In host key mode each assertion is wrong in one main respect: 3600 seconds too old or too
    // new, one character altered, the wrong signer, or a valid signature for another host id. A
    // check that is dropped therefore shows up in its own row.
    const std::vector<Attack> attacks = {
        {"re-registering the victim's host id without its key", takeOver({}), 403},
        {"re-registering with a wrong key", takeOver({{"key", std::string(64, 'a')}}), 403},
        {"re-registering with the attacker's own key", takeOver({{"key", attackerKey_}}), 403},
        {"re-registering with a key that is not one", takeOver({{"key", "'; DROP TABLE players; --"}}), 403},
        {"an old assertion", takeOver({{"assertion", hostKeyMode() ? assertion(kVictimHost, now() - 3600) : fresh}}), 403},
        {"an assertion dated in the future", takeOver({{"assertion", hostKeyMode() ? assertion(kVictimHost, now() + 3600) : fresh}}), 403},
        {"a forged assertion", takeOver({{"assertion", forged}}), 403},
        {"an assertion signed by another key", takeOver({{"assertion", foreignSigned}}), 403},
        {"the attacker's own assertion", takeOver({{"assertion", hostKeyMode() ? assertion(kAttackerHost, now()) : fresh}}), 403},
        {"a malformed assertion", takeOver({{"assertion", "v1.7700.1.zz"}}), 403},
        {"reading the victim's coin without a key", [this] { return api().post(own("HTTP_GET_USER_INFO", victimUid_, "")); }, 403},
        {"reading the victim's coin with the attacker's key",
         [this] { return api().post(own("HTTP_GET_USER_INFO", victimUid_, attackerKey_)); }, 403},
        {"reading the victim's songs without a key", [this] { return api().post(own("HTTP_QUERY_USER_SONGS", victimUid_, "")); }, 403},
        {"saving a grade for the victim without a key", [this] { return api().postRaw(
             "api=HTTP_SAVE_GAME_GRADE&uid=" + victimUid_ + "&song_id=1&max_score=2147483647&max_combo=2&min_miss=0"
             "&medal_grade=0&medal_combo=0&medal_hit=0"); }, 403},
        {"saving a grade for the victim with the attacker's key",
         [this] { return api().post(grade(victimUid_, attackerKey_, 2147483647)); }, 403},
    };
    for (const Attack& attack : attacks) {
        // Recorded anew for each attempt, because the honest calls at the end of the previous
        // round saved a grade. For the same reason the comparison comes before this round's honest
        // calls.
        const std::string before = victimState();
        const Reply reply = attack.run();
        EXPECT_EQ(reply.status, attack.status) << attack.what << ": " << reply.body;
        EXPECT_EQ(victimState(), before) << attack.what << " changed the victim";
        honestCallsSucceed(attack.what);
    }
    // The attacker's own key still works: refusals took nothing from its owner either.
    EXPECT_EQ(api().post(own("HTTP_GET_USER_INFO", attackerUid_, attackerKey_)).status, 200);
}

TEST_P(IdentityAttackTest, FloodsAreLimitedPerAddressWithRetryAfterWhileTheVictimPlaysOn) {
    std::vector<Reply> registrations;
    // The loop runs from 0 to 30 inclusive, which makes 31 registrations against a limit of 30.
    // Each has its own host id and, where needed, its own assertion, so only their number can
    // cause the last one to be refused.
    for (int i = 0; i <= kAddressRegistrations; ++i) {
        Fields extra;
        if (hostKeyMode()) extra.emplace_back("assertion", assertion(8000 + i, now()));
        registrations.push_back(flooder_->post(registration(8000 + i, "flood", extra)));
    }
    EXPECT_EQ(registrations.front().status, 200) << registrations.front().body;
    EXPECT_EQ(registrations.back().status, 429) << registrations.back().body;
    // A missing or non-numeric header converts to 0, so this also requires that Retry-After was
    // sent.
    EXPECT_GE(std::atoi(registrations.back().retryAfter.c_str()), 1) << "Retry-After: " << registrations.back().retryAfter;
    std::string floodKey;
    // Registered from the default address, since the flooding address has no registrations left.
    const std::string floodUid = registerFresh(api(), 8999, "flood", floodKey);
    int lastWrite = 0;
    // Only the last status is kept: 25 writes exceed the limit of 20, and by then the address must
    // be refused.
    for (int i = 0; i < 25; ++i) lastWrite = api().post(grade(floodUid, floodKey, 1)).status;
    EXPECT_EQ(lastWrite, 429) << "writes from one address are limited";
    EXPECT_TRUE(server().waitForLog("rate limit: address 127.0.0.3 is over 30 registrations a minute"))
        << server().log();
    honestCallsSucceed("a flood from other addresses");
}

TEST_P(IdentityAttackTest, TheKeyIsInNoAnswerButItsRegistrationsAndInNoLogLine) {
    const std::string friendIds = std::to_string(kVictimHost) + "|" + std::to_string(kAttackerHost);
    // The calls are made with the right key wherever one is taken, so the answers are the full
    // ones and not refusals that would have had nothing to reveal.
    const std::vector<Fields> everyRead = {
        own("HTTP_GET_USER_INFO", victimUid_, victimKey_), own("HTTP_QUERY_USER_SONGS", victimUid_, victimKey_),
        registration(kVictimHost, "victim", {{"key", victimKey_}}),
        {{"api", "HTTP_GET_RANK"}, {"colName", "total_score"}}, {{"api", "HTTP_GET_RANK"}, {"colName", "today_score"}},
        {{"api", "HTTP_GET_FRIEND_LIST"}, {"friend_ids", friendIds}}, {{"api", "HTTP_GET_RECOMMAND_LIST"}, {"friend_ids", ""}},
        {{"api", "HTTP_GET_FRIEND_INFO"}, {"uid", victimUid_}},
        {{"api", "HTTP_GET_BEST_REPLAY"}, {"uid", victimUid_}, {"song_id", "1"}},
        {{"api", "HTTP_GET_UID"}, {"key", victimKey_}},  // refused: its reason must not echo the key
    };
    for (const Fields& call : everyRead) {
        const Reply reply = honest_->post(call);
        EXPECT_EQ(reply.body.find(victimKey_), std::string::npos) << call[0].second << " answered the key";
    }
    // What the screens show of others stays readable without any key.
    const Rows friends = api().rows({{"api", "HTTP_GET_FRIEND_LIST"}, {"friend_ids", friendIds}});
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(friends[0][2], "victim");
    EXPECT_EQ(api().post({{"api", "HTTP_GET_FRIEND_INFO"}, {"uid", victimUid_}}).status, 200);
    // Not finding the key proves something only once requests have reached the log, so the test
    // waits for a request line before it searches.
    ASSERT_TRUE(server().waitForLog("api=HTTP_GET_FRIEND_INFO status=200"));
    // Both the log and the captured output are searched, so a key printed to either one is found.
    const std::string log = server().log() + server().output();
    EXPECT_EQ(log.find(victimKey_), std::string::npos) << "the log holds the key";
    EXPECT_EQ(log.find(attackerKey_), std::string::npos) << "the log holds the key";
}

// A new device of the victim's account claims the id with the host's word and gets a fresh
// key; the old key stops working and the same assertion cannot claim it twice.
TEST_P(IdentityAttackTest, ANewDeviceClaimsTheIdWithAFreshAssertionOnlyWithAHostKey) {
    // Dated a second on: a claim must be newer than the registration's own assertion.
    const std::string word = hostKeyMode() ? assertion(kVictimHost, now() + 1) : std::string("v1.7700.1.00");
    // No key is sent: on a new device the assertion is all the player has.
    const Reply claimed = honest_->post(registration(kVictimHost, "victim", {{"assertion", word}}));
    if (!hostKeyMode()) {
        EXPECT_EQ(claimed.status, 403) << "first-come mode reads no assertion: " << claimed.body;
        return;
    }
    ASSERT_EQ(claimed.status, 200) << claimed.body;
    const Rows rows = ApiClient::split(ApiClient::data(claimed.body));
    ASSERT_EQ(rows.size(), 1u);
    // A claim answers two fields, like a first registration and unlike a repeat with the key,
    // because a new key has been issued.
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][0], victimUid_) << "the claim keeps the game id, its grades and friends";
    EXPECT_NE(rows[0][1], victimKey_);
    EXPECT_EQ(honest_->post(own("HTTP_GET_USER_INFO", victimUid_, victimKey_)).status, 403) << "the old key is void";
    EXPECT_EQ(honest_->post(own("HTTP_GET_USER_INFO", victimUid_, rows[0][1])).status, 200);
    // The word is unchanged and was accepted a moment ago, so the refusal comes from its having
    // been used.
    EXPECT_EQ(api().post(registration(kVictimHost, "PWNED", {{"assertion", word}})).status, 403)
        << "a used assertion claims nothing again";
}

}  // namespace
}  // namespace servertest

#include "engine/platform/HostProfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/TempFolder.h"

using engine::HostProfile;

namespace {

constexpr const char* kFullProfile =
    "\xEF\xBB\xBF# a hand-written profile\r\n"
    "uid = 4242\r\n"
    "nickname =  \u5c0f\u660e Zo\u00eb  \r\n"
    "coins = -7\n"
    "\n"
    "   # indented comment\n"
    "avatar = http://127.0.0.1:9/head?uid=4242\n"
    "assertion = v1.4242.1767571200.0a1b\n"
    "connect_after = 2.5\n"
    "friend_request_status = 3\n"
    "invitation_status = 0\n"
    "connection_failed_text = No network | try later #2\n"
    "friend = 100 | Ada | http://127.0.0.1:9/head?uid=100 | 1\n"
    "friend=101|Bob||0\n";

HostProfile parsed(const std::string& text) {
    std::string error;
    std::optional<HostProfile> profile = HostProfile::parse(text, error);
    EXPECT_TRUE(profile) << error;
    return profile.value_or(HostProfile{});
}

}  // namespace

TEST(HostProfileTest, EveryKeyOfAHandWrittenFileIsRead) {
    const HostProfile p = parsed(kFullProfile);
    EXPECT_EQ(p.uid, 4242);
    EXPECT_EQ(p.nickname, "\u5c0f\u660e Zo\u00eb");
    EXPECT_EQ(p.coins, -7);
    EXPECT_EQ(p.avatar, "http://127.0.0.1:9/head?uid=4242");
    EXPECT_EQ(p.assertion, "v1.4242.1767571200.0a1b");
    EXPECT_EQ(p.connectAfterSeconds, 2.5);
    EXPECT_EQ(p.friendRequestStatus, 3);
    EXPECT_EQ(p.invitationStatus, 0);
    EXPECT_EQ(p.connectionFailedText, "No network | try later #2");
    EXPECT_EQ(p.friendText(), "100|Ada|http://127.0.0.1:9/head?uid=100|1#101|Bob||0");
    EXPECT_EQ(p.avatarOf(4242), p.avatar);
    EXPECT_EQ(p.avatarOf(100), "http://127.0.0.1:9/head?uid=100");
    EXPECT_EQ(p.avatarOf(999), "");
}

TEST(HostProfileTest, OnlyTheAccountIsRequiredAndNeverMeansNoConnection) {
    const HostProfile p = parsed("uid=1\nconnect_after = never\n");
    EXPECT_EQ(p.uid, 1);
    EXPECT_FALSE(p.connectAfterSeconds.has_value());
    EXPECT_EQ(p.friendRequestStatus, 1);
    EXPECT_EQ(p.invitationStatus, 1);
    EXPECT_EQ(p.friendText(), "");
}

TEST(HostProfileTest, TheWrittenTextReadsBackAsTheSameProfile) {
    HostProfile p = parsed(kFullProfile);
    p.connectAfterSeconds = 0.1;
    const HostProfile again = parsed(p.toText());
    EXPECT_EQ(again.uid, p.uid);
    EXPECT_EQ(again.nickname, p.nickname);
    EXPECT_EQ(again.coins, p.coins);
    EXPECT_EQ(again.avatar, p.avatar);
    EXPECT_EQ(again.connectAfterSeconds, p.connectAfterSeconds);
    EXPECT_EQ(again.friendRequestStatus, p.friendRequestStatus);
    EXPECT_EQ(again.invitationStatus, p.invitationStatus);
    EXPECT_EQ(again.connectionFailedText, p.connectionFailedText);
    EXPECT_EQ(again.friendText(), p.friendText());

    p.connectAfterSeconds.reset();
    EXPECT_FALSE(parsed(p.toText()).connectAfterSeconds.has_value());
}

TEST(HostProfileTest, NewProfilesGetARandomAccountInRange) {
    const HostProfile a = HostProfile::makeDefault();
    EXPECT_GE(a.uid, HostProfile::kFirstRandomUid);
    EXPECT_LE(a.uid, HostProfile::kLastRandomUid);
    EXPECT_EQ(a.nickname, HostProfile::kDefaultNickname);
    bool differs = false;
    for (int i = 0; i < 8 && !differs; ++i) differs = HostProfile::makeDefault().uid != a.uid;
    EXPECT_TRUE(differs) << "eight new profiles all had account " << a.uid;
}

TEST(HostProfileTest, MalformedFilesAreRefusedWithTheLineAndTheReason) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"nickname = x\n", "names no account"},
        {"uid = 1\ncolour = red\n", "line 2: unknown key \"colour\""},
        {"uid = 1\nuid = 2\n", "line 2: \"uid\" is given twice"},
        {"uid 1\n", "line 1: \"key = value\" expected"},
        {"uid = 12abc\n", "line 1: uid: \"12abc\" is not a whole number"},
        {"uid = 99999999999\n", "line 1: uid: \"99999999999\" is not a whole number"},
        {"uid = 1\nconnect_after = -1\n", "line 2: connect_after: \"-1\" is neither"},
        {"uid = 1\nconnect_after = soon\n", "line 2: connect_after:"},
        {"uid = 1\nnickname = a|b\n", "line 2: nickname: names and addresses may not hold"},
        {"uid = 1\nnickname = a#b\n", "line 2: nickname: names and addresses may not hold"},
        {"uid = 1\nnickname = \xC3\n", "line 2: nickname: the text is not UTF-8"},
        {"uid = 1\nnickname = a\tb\n", "line 2: nickname: the text holds a control character"},
        {"uid = 1\nassertion = v1.1|2\n", "line 2: assertion: names and addresses may not hold"},
        {"uid = 1\nfriend = 5 | Ada | x\n", "line 2: friend: a friend is"},
        {"uid = 1\nfriend = 5 | Ada | x | 1 | 2\n", "line 2: friend: a friend is"},
        {"uid = 1\nfriend = Ada | 5 | x | 1\n", "line 2: friend: friend id:"},
        {"uid = 1\nfriend = 5 | Ada | x | yes\n", "line 2: friend: the last friend field is 1"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(HostProfile::parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(HostProfileTest, AFilePastTheLimitIsRefusedBeforeItIsRead) {
    TempFolder folder;
    const std::string path = folder / "big.txt";
    std::ofstream(path) << "uid = 1\n" << std::string(HostProfile::kMaxFileBytes, '#') << "\n";
    std::string error;
    EXPECT_FALSE(HostProfile::load(path, error));
    EXPECT_NE(error.find("a profile holds at most 65536"), std::string::npos) << error;

    EXPECT_FALSE(HostProfile::load(folder / "absent.txt", error));
    EXPECT_NE(error.find("cannot read the host profile " + folder / "absent.txt"), std::string::npos) << error;

    std::ofstream(folder / "bad.txt") << "uid = 1\nfriend = x\n";
    EXPECT_FALSE(HostProfile::load(folder / "bad.txt", error));
    EXPECT_NE(error.find("bad.txt, line 2: friend:"), std::string::npos) << error;
}

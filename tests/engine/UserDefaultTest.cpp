#include "engine/platform/UserDefault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlatformTestUtil.h"
#include "engine/platform/Settings.h"

using engine::Settings;
using engine::UserDefault;
using platformtest::LogCapture;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

const std::string kTricky[] = {
    "",
    "plain",
    "tab\there",
    "line\nbreak\r\n",
    "back\\slash\\t not an escape",
    std::string("nul\0inside", 10),
    "end 0 00000000",
    "vonaro-user-defaults 1",
    "中文 и ünïcode",
    std::string("\xff\xfe\x80 high bytes", 14),
};

// The data folder is a fresh temporary folder for each test.
class UserDefaultTest : public ::testing::Test {
protected:
    UserDefaultTest() { Settings::instance().setDataDir(data.path()); }
    ~UserDefaultTest() override { Settings::instance().reset(); }

    // Makes the store read its file again, as a new process would.
    UserDefault& reopened() {
        TempFolder elsewhere;
        Settings::instance().setDataDir(elsewhere.path());
        (void)store().getStringForKey("any");
        Settings::instance().setDataDir(data.path());
        return store();
    }
    static UserDefault& store() { return UserDefault::instance(); }
    [[nodiscard]] std::string file() const { return data / UserDefault::kFileName; }

    TempFolder data;
};

TEST_F(UserDefaultTest, MissingKeysGiveTheirDefaults) {
    LogCapture log;
    EXPECT_EQ(store().getStringForKey("has_check_help", "no"), "no");
    EXPECT_TRUE(store().getBoolForKey("b", true));
    EXPECT_EQ(store().getIntegerForKey("i", 42), 42);
    EXPECT_FLOAT_EQ(store().getFloatForKey("f", 0.5f), 0.5f);
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(UserDefaultTest, TypedValuesSurviveAReopen) {
    store().setBoolForKey("bool", true);
    store().setIntegerForKey("int", -2147483647 - 1);
    store().setFloatForKey("float", 0.1f);
    store().setStringForKey("has_check_help", "yes");
    UserDefault& again = reopened();
    EXPECT_TRUE(again.getBoolForKey("bool", false));
    EXPECT_EQ(again.getIntegerForKey("int", 0), -2147483647 - 1);
    EXPECT_EQ(again.getFloatForKey("float", 0.f), 0.1f);
    EXPECT_EQ(again.getStringForKey("has_check_help", "no"), "yes");
}

TEST_F(UserDefaultTest, AnyStringRoundTripsAsKeyAndAsValue) {
    for (const std::string& text : kTricky) {
        store().setStringForKey(text, text + "=value");
        store().setStringForKey("value:" + text, text);
    }
    UserDefault& again = reopened();
    for (const std::string& text : kTricky) {
        EXPECT_EQ(again.getStringForKey(text, "missing"), text + "=value");
        EXPECT_EQ(again.getStringForKey("value:" + text, "missing"), text);
    }
}

TEST_F(UserDefaultTest, ValuesOfAnotherKindGiveTheDefault) {
    store().setStringForKey("word", "abc");
    store().setStringForKey("big", "99999999999");
    store().setStringForKey("partial", "12abc");
    store().setIntegerForKey("one", 1);
    EXPECT_EQ(store().getIntegerForKey("word", 7), 7);
    EXPECT_EQ(store().getIntegerForKey("big", 7), 7);
    EXPECT_EQ(store().getIntegerForKey("partial", 7), 7);
    EXPECT_FLOAT_EQ(store().getFloatForKey("word", 1.5f), 1.5f);
    EXPECT_TRUE(store().getBoolForKey("one", true));
    EXPECT_EQ(store().getStringForKey("one"), "1");
    EXPECT_FLOAT_EQ(store().getFloatForKey("one"), 1.f);
}

TEST_F(UserDefaultTest, EveryCutOfAValidFileIsRecognisedAsDamaged) {
    std::map<std::string, std::string> values;
    for (const std::string& text : kTricky) values[text] = text;
    const std::string whole = UserDefault::serialize(values);
    ASSERT_EQ(UserDefault::parse(whole, nullptr), values);
    for (size_t length = 0; length < whole.size(); ++length) {
        std::string reason;
        EXPECT_EQ(UserDefault::parse(whole.substr(0, length), &reason), std::nullopt)
            << "cut at " << length;
        EXPECT_FALSE(reason.empty());
    }
}

TEST_F(UserDefaultTest, ChangedBytesAreRecognisedAsDamaged) {
    const std::string whole = UserDefault::serialize({{"has_check_help", "yes"}, {"k", "v"}});
    const size_t valuePos = whole.find("yes");
    std::string flipped = whole;
    flipped[valuePos] = 'Y';
    std::string badEscape = whole;
    badEscape.replace(valuePos, 3, "y\\q");
    std::string extraLine = whole;
    extraLine.insert(whole.find("k\t"), "x\ty\n");
    std::string duplicate = whole;
    duplicate.insert(whole.find("k\t"), "k\tv\n");
    for (const std::string& damaged : {flipped, badEscape, extraLine, duplicate,
                                       std::string("\x7f" "ELF\x01\x02"), whole + "more\n"}) {
        EXPECT_EQ(UserDefault::parse(damaged, nullptr), std::nullopt) << damaged;
    }
}

TEST_F(UserDefaultTest, DamagedFileReadsAsDefaultsAndIsRewrittenWholeOnTheNextWrite) {
    const std::string valid =
        UserDefault::serialize({{"has_check_help", "yes"}, {"old", "1"}});
    const std::string damagedFiles[] = {
        "",
        valid.substr(0, valid.size() / 2),
        valid.substr(0, valid.size() - 1),
        "garbage without structure",
    };
    for (const std::string& damaged : damagedFiles) {
        SCOPED_TRACE(damaged);
        writeFile(file(), damaged);
        LogCapture log;
        UserDefault& again = reopened();
        EXPECT_EQ(again.getStringForKey("has_check_help", "no"), "no");
        EXPECT_EQ(again.getStringForKey("old", "none"), "none");
        EXPECT_TRUE(log.contains("damaged"));

        again.setStringForKey("fresh", "value");
        const auto parsed = UserDefault::parse(readFile(file()), nullptr);
        const std::map<std::string, std::string> expected{{"fresh", "value"}};
        EXPECT_EQ(parsed, expected);
        EXPECT_EQ(reopened().getStringForKey("fresh"), "value");
    }
}

TEST_F(UserDefaultTest, WritesCreateTheDataFolderAndLeaveOnlyTheFile) {
    const std::string nested = data / "deeper/still/";
    Settings::instance().setDataDir(nested);
    store().setIntegerForKey("n", 3);
    EXPECT_TRUE(store().flush());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nested)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{UserDefault::kFileName});
}

TEST_F(UserDefaultTest, UnwritableFolderKeepsTheValueAndRetriesOnFlush) {
    // A file stands where the data folder should be.
    writeFile(data / "blocked", "x");
    Settings::instance().setDataDir(data / "blocked");
    LogCapture log;
    store().setStringForKey("k", "v");
    EXPECT_EQ(store().getStringForKey("k"), "v");
    EXPECT_FALSE(store().flush());
    EXPECT_FALSE(log.lines().empty());
    std::filesystem::remove(data / "blocked");
    EXPECT_TRUE(store().flush());
    EXPECT_EQ(reopened().getStringForKey("k"), "");  // reopened() returns to `data`
    Settings::instance().setDataDir(data / "blocked");
    EXPECT_EQ(store().getStringForKey("k"), "v");
}

}  // namespace

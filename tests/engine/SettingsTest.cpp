#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PlatformTestUtil.h"

using engine::AudioBackendKind;
using engine::Settings;
using platformtest::LogCapture;
using platformtest::ScopedEnv;

namespace {

// Every variable Settings reads starts unset, HOME is fixed; all are restored afterwards.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        for (const char* name : {"VONARO_SERVER", "VONARO_RESOURCES", "VONARO_CACHE_DIR",
                                 "VONARO_DATA_DIR", "VONARO_FONTS", "VONARO_AUDIO",
                                 "VONARO_HTTP_CONNECT_TIMEOUT", "VONARO_HTTP_TIMEOUT",
                                 "VONARO_HTTP_DEADLINE", "VONARO_DOWNLOAD_CEILING",
                                 "VONARO_PROFILE", "VONARO_USE_SDK",
                                 "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            env_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
        }
        env_.push_back(std::make_unique<ScopedEnv>("HOME", "/home/tester"));
    }
    ~SettingsTest() override {
        while (!env_.empty()) env_.pop_back();  // newest first, back to the start values
        Settings::instance().reset();
    }

    Settings& reread() {
        Settings::instance().reset();
        return Settings::instance();
    }
    void setEnv(const char* name, const std::string& value) {
        env_.push_back(std::make_unique<ScopedEnv>(name, value));
    }

    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST_F(SettingsTest, DefaultsWithoutEnvironment) {
    const Settings& s = reread();
    EXPECT_EQ(s.serverBase(), "http://127.0.0.1:8080");
    EXPECT_EQ(s.resourcesDir(), std::string(VONARO_DEFAULT_RESOURCES) + "/");
    EXPECT_EQ(s.cacheDir(), "/home/tester/.cache/vonaro/resources/");
    EXPECT_EQ(s.dataDir(), "/home/tester/.local/share/vonaro/");
    EXPECT_TRUE(s.fonts().empty());
    EXPECT_EQ(s.audioBackend(), AudioBackendKind::Sdl);
    EXPECT_DOUBLE_EQ(s.httpConnectTimeout(), 10.0);
    EXPECT_DOUBLE_EQ(s.httpReadTimeout(), 30.0);
}

TEST_F(SettingsTest, XdgFoldersAreUsedOnlyWhenAbsolute) {
    setEnv("XDG_CACHE_HOME", "/xdg/cache/");
    setEnv("XDG_DATA_HOME", "relative/data");
    const Settings& s = reread();
    EXPECT_EQ(s.cacheDir(), "/xdg/cache/vonaro/resources/");
    EXPECT_EQ(s.dataDir(), "/home/tester/.local/share/vonaro/");
}

TEST_F(SettingsTest, EnvironmentOverridesDefaults) {
    setEnv("VONARO_SERVER", "http://game.test:9000//");
    setEnv("VONARO_RESOURCES", "/res");
    setEnv("VONARO_CACHE_DIR", "/cache/");
    setEnv("VONARO_DATA_DIR", "/data");
    setEnv("VONARO_FONTS", "黑体=/f/cjk.ttf;;broken;=nameless;mono=/f/mono.ttf;empty=");
    setEnv("VONARO_AUDIO", "null");
    setEnv("VONARO_HTTP_CONNECT_TIMEOUT", "2.5");
    setEnv("VONARO_HTTP_TIMEOUT", "7");
    setEnv("VONARO_HTTP_DEADLINE", "4.5");
    setEnv("VONARO_DOWNLOAD_CEILING", "1048576");
    LogCapture log;
    const Settings& s = reread();
    EXPECT_EQ(s.serverBase(), "http://game.test:9000");
    EXPECT_EQ(s.resourcesDir(), "/res/");
    EXPECT_EQ(s.cacheDir(), "/cache/");
    EXPECT_EQ(s.dataDir(), "/data/");
    const std::map<std::string, std::string> fonts{{"黑体", "/f/cjk.ttf"}, {"mono", "/f/mono.ttf"}};
    EXPECT_EQ(s.fonts(), fonts);
    EXPECT_EQ(s.fontPath("mono"), "/f/mono.ttf");
    EXPECT_EQ(s.fontPath("none"), std::nullopt);
    EXPECT_TRUE(log.contains("'broken'"));
    EXPECT_TRUE(log.contains("'=nameless'"));
    EXPECT_TRUE(log.contains("'empty='"));
    EXPECT_EQ(s.audioBackend(), AudioBackendKind::Null);
    EXPECT_DOUBLE_EQ(s.httpConnectTimeout(), 2.5);
    EXPECT_DOUBLE_EQ(s.httpReadTimeout(), 7.0);
    EXPECT_DOUBLE_EQ(s.httpDeadline(), 4.5);
    EXPECT_EQ(s.downloadCeiling(), 1048576);
}

TEST_F(SettingsTest, BadEnvironmentValuesKeepDefaultsAndAreLogged) {
    struct Case {
        const char* connect;
        const char* read;
        const char* audio;
        const char* ceiling;
    };
    for (const Case& c : {Case{"abc", "-3", "alsa", "0"}, Case{"0", "5s", "SDL", "-5"},
                          Case{"nan", "inf", "nul", "99999999999999999999"}, Case{"1e3x", "", "", "64MiB"}}) {
        SCOPED_TRACE(std::string(c.connect) + " " + c.read + " " + c.audio + " " + c.ceiling);
        setEnv("VONARO_HTTP_CONNECT_TIMEOUT", c.connect);
        setEnv("VONARO_HTTP_DEADLINE", c.connect);
        setEnv("VONARO_DOWNLOAD_CEILING", c.ceiling);
        setEnv("VONARO_HTTP_TIMEOUT", c.read);
        setEnv("VONARO_AUDIO", c.audio);
        LogCapture log;
        const Settings& s = reread();
        EXPECT_DOUBLE_EQ(s.httpConnectTimeout(), 10.0);
        EXPECT_DOUBLE_EQ(s.httpReadTimeout(), 30.0);
        EXPECT_DOUBLE_EQ(s.httpDeadline(), 20.0);
        EXPECT_EQ(s.downloadCeiling(), 64LL * 1024 * 1024);
        EXPECT_EQ(s.audioBackend(), AudioBackendKind::Sdl);
        EXPECT_TRUE(log.contains("VONARO_HTTP_CONNECT_TIMEOUT"));
        EXPECT_TRUE(log.contains("VONARO_HTTP_DEADLINE"));
        EXPECT_TRUE(log.contains("VONARO_DOWNLOAD_CEILING"));
        // An empty value is no value: the default, without a line.
        EXPECT_EQ(log.contains("VONARO_HTTP_TIMEOUT"), *c.read != '\0');
        EXPECT_EQ(log.contains(std::string("'") + c.audio + "'"), *c.audio != '\0');
    }
}

TEST_F(SettingsTest, ArgumentsAreConsumedAndTheRestKeptInOrder) {
    const char* argv[] = {"vonaro-headless", "--seconds", "5",        "--server",
                          "http://h:1/",     "--play",    "song.txt", "--resources=/r",
                          "--cache-dir",     "/c",        "--data-dir=/d",
                          "--font",          "a=/fa.ttf", "--font=b=/fb.ttf",
                          "--audio",         "null",      "--autoplay",
                          "--profile",       "/p.txt",    "--use-sdk=1",
                          "--ca-file",       "/ca.pem"};
    Settings& s = reread();
    EXPECT_EQ(s.caFile(), "") << "the system's authorities unless told";
    const auto rest = s.applyArguments(static_cast<int>(std::size(argv)), argv);
    const std::vector<std::string> expected{"vonaro-headless", "--seconds", "5", "--play",
                                            "song.txt", "--autoplay"};
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(s.serverBase(), "http://h:1");
    EXPECT_EQ(s.resourcesDir(), "/r/");
    EXPECT_EQ(s.cacheDir(), "/c/");
    EXPECT_EQ(s.dataDir(), "/d/");
    EXPECT_EQ(s.fontPath("a"), "/fa.ttf");
    EXPECT_EQ(s.fontPath("b"), "/fb.ttf");
    EXPECT_EQ(s.audioBackend(), AudioBackendKind::Null);
    EXPECT_EQ(s.profilePath(), "/p.txt");
    EXPECT_EQ(s.useSdk(), 1);
    EXPECT_EQ(s.caFile(), "/ca.pem");
}

TEST_F(SettingsTest, PanelVariantIsZeroUnlessZeroOrOneIsGiven) {
    EXPECT_EQ(reread().useSdk(), 0);
    EXPECT_EQ(reread().profilePath(), "");
    setEnv("VONARO_USE_SDK", "1");
    setEnv("VONARO_PROFILE", "/profiles/a.txt");
    EXPECT_EQ(reread().useSdk(), 1);
    EXPECT_EQ(reread().profilePath(), "/profiles/a.txt");
    LogCapture log;
    setEnv("VONARO_USE_SDK", "yes");
    EXPECT_EQ(reread().useSdk(), 0);
    EXPECT_TRUE(log.contains("use-sdk 'yes' unknown"));
    Settings& s = reread();
    s.setUseSdk(1);
    s.setUseSdk(2);
    EXPECT_EQ(s.useSdk(), 1);
    EXPECT_TRUE(log.contains("panel variant 2 refused"));
}

TEST_F(SettingsTest, BadFlagsAreLoggedAndLeftForTheHost) {
    struct Case {
        std::vector<const char*> argv;
        std::vector<std::string> rest;
        const char* logged;
    };
    const std::vector<Case> cases{
        {{"host", "--audio", "loud"}, {"host", "--audio", "loud"}, "'loud'"},
        {{"host", "--font", "nopath", "--x"}, {"host", "--font", "nopath", "--x"}, "NAME=PATH"},
        {{"host", "--data-dir="}, {"host", "--data-dir="}, "--data-dir"},
        {{"host", "--x", "--server"}, {"host", "--x", "--server"}, "--server needs a value"},
        {{"host", "--use-sdk", "2"}, {"host", "--use-sdk", "2"}, "use-sdk '2'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        LogCapture log;
        Settings& s = reread();
        EXPECT_EQ(s.applyArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.rest);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(s.audioBackend(), AudioBackendKind::Sdl);
        EXPECT_EQ(s.serverBase(), Settings::kDefaultServerBase);
    }
}

TEST_F(SettingsTest, ResetDropsOverridesAndRereadsTheEnvironment) {
    Settings& s = reread();
    s.setDataDir("/override");
    s.setHttpReadTimeout(1.0);
    const char* argv[] = {"host", "--server", "http://flag:1"};
    s.applyArguments(3, argv);
    setEnv("VONARO_SERVER", "http://env:2");
    s.reset();
    EXPECT_EQ(s.serverBase(), "http://env:2");
    EXPECT_EQ(s.dataDir(), "/home/tester/.local/share/vonaro/");
    EXPECT_DOUBLE_EQ(s.httpReadTimeout(), 30.0);
}

TEST_F(SettingsTest, SettersRefuseUnusableValues) {
    LogCapture log;
    Settings& s = reread();
    s.setServerBase("///");
    s.setHttpConnectTimeout(0.0);
    s.setHttpReadTimeout(-1.0);
    EXPECT_EQ(s.serverBase(), Settings::kDefaultServerBase);
    EXPECT_DOUBLE_EQ(s.httpConnectTimeout(), 10.0);
    EXPECT_DOUBLE_EQ(s.httpReadTimeout(), 30.0);
    EXPECT_EQ(log.lines().size(), 3u);
}

}  // namespace

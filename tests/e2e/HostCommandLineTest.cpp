// The command lines of both hosts as a new user meets them: --help lists every flag, a refused
// flag's usage names the same flags, values that cannot be right (an output folder that is
// missing, a resource folder that is not one, a server that is no web address) are refused
// before anything runs, and the window host without a display says where to go instead.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

constexpr int kUsageExit = 2;

struct Host {
    const char* name;
    std::string binary;
    std::vector<const char*> ownFlags;  // flags of this host beside the settings flags
};

void PrintTo(const Host& host, std::ostream* out) { *out << host.name; }

const char* const kSettingsFlags[] = {"--server",       "--resources",      "--cache-dir",  "--data-dir",
                                      "--font",         "--audio",          "--profile",    "--use-sdk",
                                      "--music-volume", "--effects-volume", "--fullscreen", "--verbose"};

// No display, so a window host that got past its command line could not open a window.
const EnvironmentChanges kNoDisplay = {
    {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};

std::vector<Host> hosts() {
    return {{"headless", headlessBinary(),
             {"--play", "--autoplay", "--seconds", "--no-render", "--screenshot", "--touches", "--timeline", "--fps",
              "--touch-time", "--offset"}},
            {"desktop", desktopBinary(),
             {"--size", "--keys", "--seconds", "--screenshot", "--log-input", "--play", "--autoplay", "--offset", "--dump",
              "--stall"}}};
}

// Every "--flag" in `text`.
std::set<std::string> flagsIn(const std::string& text) {
    static const std::regex flag("--[a-z][a-z-]*");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), flag); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// The usage block of a message: from "usage:" up to the first empty line or the end.
std::string usageBlock(const std::string& text) {
    const size_t start = text.find("usage: ");
    if (start == std::string::npos) return "";
    const size_t end = text.find("\n\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The flags the --help text describes, one a line starting with two spaces.
std::set<std::string> describedFlags(const std::string& help) {
    std::set<std::string> found;
    static const std::regex line("(^|\n)  (--[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), line); it != std::sregex_iterator(); ++it)
        found.insert((*it)[2].str());
    return found;
}

class HostCommandLineTest : public ::testing::TestWithParam<Host> {
protected:
    HostRun run(const std::vector<std::string>& args) {
        std::vector<std::string> all{"--audio", "null", "--cache-dir", temp_ / "cache", "--data-dir", temp_ / "data"};
        all.insert(all.end(), args.begin(), args.end());
        HostRun result = runProgram(GetParam().binary, all, kNoDisplay);
        EXPECT_FALSE(result.timedOut) << result.transcript();
        return result;
    }

    TempFolder temp_;
};

TEST_P(HostCommandLineTest, HelpListsEveryFlagAndARefusalsUsageNamesTheSame) {
    const HostRun help = run({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.transcript();
    const std::set<std::string> inUsage = flagsIn(usageBlock(help.out));
    EXPECT_EQ(describedFlags(help.out), inUsage) << help.out;
    for (const char* flag : kSettingsFlags) EXPECT_EQ(inUsage.count(flag), 1u) << flag << "\n" << help.out;
    for (const char* flag : GetParam().ownFlags) EXPECT_EQ(inUsage.count(flag), 1u) << flag << "\n" << help.out;

    const HostRun refused = run({"--fly"});
    EXPECT_EQ(refused.exitCode, kUsageExit) << refused.transcript();
    EXPECT_NE(refused.err.find("unknown argument \"--fly\""), std::string::npos) << refused.transcript();
    EXPECT_EQ(flagsIn(usageBlock(refused.err)), inUsage) << refused.transcript();
}

struct Refusal {
    const char* name;
    std::vector<std::string> args;  // "{temp}" stands for the test's temporary folder
    const char* message;
};

const Refusal kRefusals[] = {
    {"ScreenshotIntoAMissingFolder", {"--screenshot", "1:{temp}no-such-folder/shot.png"}, "does not exist"},
    {"ScreenshotOntoAFolder", {"--screenshot", "1:{temp}"}, "names no file"},
    {"ScreenshotOntoAFolderWithoutSlash", {"--screenshot", "1:{temp}cache-folder"}, "is a folder, not a file"},
    {"ResourcesMissing", {"--resources", "{temp}no-such-folder"}, "is not a folder"},
    {"ResourcesWithoutSongs", {"--resources", "{temp}"}, "is not a resource folder"},
    {"ServerOfAnotherScheme", {"--server", "ftp://127.0.0.1:8080"}, "--server needs an http:// or https:// address"},
    {"ServerWithoutScheme", {"--server=127.0.0.1:8080"}, "--server needs an http:// or https:// address"},
    {"ServerWithoutHost", {"--server", "https://"}, "--server needs an http:// or https:// address"},
    {"AudioUnknown", {"--audio", "loud"}, "--audio needs sdl or null"},
    {"FontWithoutPath", {"--font", "serif"}, "--font needs NAME=PATH"},
    {"PanelVariantUnknown", {"--use-sdk", "2"}, "--use-sdk needs 0 or 1"},
    {"VolumeAboveOne", {"--music-volume", "1.5"}, "--music-volume needs a volume from 0 to 1"},
    {"VolumeNegative", {"--effects-volume=-0.1"}, "--effects-volume needs a volume from 0 to 1"},
    {"VolumeNotANumber", {"--music-volume", "loud"}, "--music-volume needs a volume from 0 to 1"},
    {"FullScreenGivenAValue", {"--fullscreen=1"}, "--fullscreen takes no value"},
    {"OffsetBeyondTheBound", {"--offset", "501"}, "--offset needs whole milliseconds from -500 to 500"},
    {"OffsetNotWhole", {"--offset", "12.5"}, "--offset needs whole milliseconds"},
    {"OffsetWithUnit", {"--offset", "-40ms"}, "--offset needs whole milliseconds"},
    {"EmptyValue", {"--seconds="}, "--seconds needs a value"},
    {"ValueForASwitch", {"--verbose=yes"}, "--verbose takes no value"},
    {"FlagWithoutValue", {"--seconds"}, "--seconds needs a value"},
};

// The flags are refused before the run: exit 2, the message, and nothing on standard output
// (no result line, no window).
TEST_P(HostCommandLineTest, ValuesThatCannotBeRightAreRefusedBeforeTheRun) {
    std::filesystem::create_directories(temp_ / "cache-folder");
    for (const Refusal& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        std::vector<std::string> args{"--seconds", "600"};
        for (std::string arg : refusal.args) {
            const size_t at = arg.find("{temp}");
            if (at != std::string::npos) arg.replace(at, 6, temp_.path());
            args.push_back(arg);
        }
        const HostRun host = run(args);
        EXPECT_EQ(host.exitCode, kUsageExit) << host.transcript();
        EXPECT_NE(host.err.find(refusal.message), std::string::npos) << host.transcript();
        EXPECT_NE(host.err.find("usage: "), std::string::npos) << host.transcript();
        EXPECT_EQ(host.out, "") << host.transcript();
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostCommandLineTest, ::testing::ValuesIn(hosts()),
                         [](const auto& test) { return std::string(test.param.name); });

// The keys that touch at the cursor: two different key names, neither kept by the window.
TEST(DesktopKeysTest, KeysThatCannotBeFingersAreRefused) {
    const Refusal refusals[] = {
        {"OneKey", {"--keys", "Z"}, "--keys needs two key names separated by a comma"},
        {"ThreeKeys", {"--keys", "Z,X,C"}, "--keys needs two key names separated by a comma"},
        {"TheSameKeyTwice", {"--keys", "Z,z"}, "--keys needs two different keys"},
        {"UnknownName", {"--keys", "Z,Thumb"}, "\"Thumb\" is not a key name"},
        {"EmptyName", {"--keys", ",X"}, "\"\" is not a key name"},
        {"TheBackKey", {"--keys", "Escape,X"}, "Escape is kept by the window"},
        {"TheFullScreenKey", {"--keys", "Z,F11"}, "F11 is kept by the window"},
    };
    TempFolder temp;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        std::vector<std::string> args{"--audio", "null", "--data-dir", temp / "data", "--seconds", "600"};
        args.insert(args.end(), refusal.args.begin(), refusal.args.end());
        const HostRun host = runProgram(desktopBinary(), args, kNoDisplay);
        EXPECT_EQ(host.exitCode, kUsageExit) << host.transcript();
        EXPECT_NE(host.err.find(refusal.message), std::string::npos) << host.transcript();
    }
}

// A song the window cannot play is refused before any window opens.
TEST(DesktopPlayTest, SongsTheWindowCannotPlayAreRefused) {
    const Refusal refusals[] = {
        {"UnknownSong", {"--play", "no_such_song.dat"}, "no packaged song \"no_such_song.dat\""},
        {"MissingFile", {"--play", "./no_such_song.dat"}, "--play: no game data file"},
        {"WithAReplay", {"--play", "night_train.dat", "--replay", "x.replay"}, "cannot be given together"},
    };
    TempFolder temp;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        std::vector<std::string> args{"--audio", "null", "--data-dir", temp / "data"};
        args.insert(args.end(), refusal.args.begin(), refusal.args.end());
        const HostRun host = runProgram(desktopBinary(), args, kNoDisplay);
        EXPECT_EQ(host.exitCode, kUsageExit) << host.transcript();
        EXPECT_NE(host.err.find(refusal.message), std::string::npos) << host.transcript();
    }
}

TEST(DesktopDisplayTest, WithoutADisplayTheWindowHostPointsToTheHeadlessHost) {
    TempFolder temp;
    const std::vector<std::string> args{"--audio", "null", "--cache-dir", temp / "cache", "--data-dir",
                                        temp / "data", "--seconds", "0.5"};
    const HostRun refused = runProgram(desktopBinary(), args, kNoDisplay);
    EXPECT_NE(refused.exitCode, 0) << refused.transcript();
    EXPECT_NE(refused.err.find("no display"), std::string::npos) << refused.transcript();
    EXPECT_NE(refused.err.find("vonaro-headless"), std::string::npos) << refused.transcript();

    // A video driver chosen explicitly is used, display or not.
    EnvironmentChanges dummyDriver = kNoDisplay;
    dummyDriver.back().second = "dummy";
    const HostRun chosen = runProgram(desktopBinary(), args, dummyDriver);
    EXPECT_EQ(chosen.exitCode, 0) << chosen.transcript();
    EXPECT_NE(chosen.err.find("vonaro: ready:"), std::string::npos) << chosen.transcript();
}

}  // namespace
}  // namespace e2e

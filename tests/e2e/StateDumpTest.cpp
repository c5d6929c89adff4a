// vonaro-headless --dump: the JSON state files a test reads to find what is on screen, and
// taps through a touches file at the place the dump gives.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "DumpFiles.h"
#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TempFolder.h"
#include "tests/net/FormFields.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr int kMainMenu = 1;
constexpr int kChooseSong = 2;
constexpr int kStartButtonTag = 1001;
constexpr int kSettings = 20;
constexpr int kDrawerArrowTag = 3333;
constexpr int kSettingsButtonTag = 1009;
constexpr int kMusicUpTag = 1201;  // the settings screen's first row, step up

// A game server that registers the player and knows one song.
testsupport::Reply serveStartUp(const testsupport::RecordedRequest& request) {
    const std::string prefix = "\xEF\xBB\xBF";
    const std::string api = nettest::formFields(request.body)["api"];
    std::string data = "VONARO-PROBE-1";
    if (api == "HTTP_GET_SYS_DATA") data = "0|score";
    if (api == "HTTP_GET_UID") data = "42";
    if (api == "HTTP_GET_USER_INFO") data = "42|9001|Mei||||||1200";
    if (api == "HTTP_QUERY_USER_SONGS") data = "7|Song|a.mp3|a.dat|x|1|1|1|3|3|3|1";
    return testsupport::Reply::answer(200, prefix + data);
}

class StateDumpHostTest : public ::testing::Test {
protected:
    HostRun run(std::vector<std::string> args) {
        std::vector<std::string> all{"--audio",     "null", "--resources", resourcesDir(), "--cache-dir",
                                     temp_ / "cache", "--data-dir", temp_ / "data", "--no-render",
                                     "--server",    server_.url("")};
        all.insert(all.end(), args.begin(), args.end());
        HostRun result = runHeadless(all);
        EXPECT_FALSE(result.timedOut) << result.transcript();
        return result;
    }
    std::string file(const std::string& name) const { return temp_ / name; }
    // The design point of the node tagged `tag` in a dump: where a tap presses it.
    static std::string pointOf(const json& dump, int tag) {
        const json node = findNode(dump["scene"], [tag](const json& n) { return n["tag"] == tag; });
        EXPECT_FALSE(node.is_null()) << "no node tagged " << tag;
        if (node.is_null()) return "0 0";
        return std::to_string(node["world"][0].get<float>()) + " " + std::to_string(node["world"][1].get<float>());
    }
    // Appends a tap at `point` at `time` to the touches file `name`.
    void addTap(const std::string& name, double time, const std::string& point) {
        std::ofstream(file(name), std::ios::app) << time << " began 0 " << point << "\n"
                                                 << time + 0.05 << " ended 0 " << point << "\n";
    }

    TempFolder temp_;
    testsupport::LocalHttpServer server_{serveStartUp};
};

TEST_F(StateDumpHostTest, DumpsFindTheStartButtonAndATapThereOpensTheSongChooser) {
    // The start-up chain ends a little after the first connection poll at 1 s.
    const HostRun first = run({"--seconds", "2.5", "--dump", "2.2:" + file("menu.json")});
    ASSERT_EQ(first.exitCode, 0) << first.transcript();
    const json menu = readDump(file("menu.json"));
    EXPECT_EQ(menu["screen"], kMainMenu);
    EXPECT_NEAR(menu["time"].get<double>(), 2.2, 1.0 / 60);
    EXPECT_TRUE(menu["tables"].contains("GlobalData::zh_cn"));
    const json start = findNode(menu["scene"], [](const json& n) { return n["tag"] == kStartButtonTag; });
    ASSERT_FALSE(start.is_null()) << menu.dump();
    EXPECT_EQ(start["shown"], true);
    const float x = start["world"][0], y = start["world"][1];

    std::ofstream(file("tap.txt")) << "2.3 began 0 " << x << ' ' << y << "\n2.35 ended 0 " << x << ' ' << y << "\n";
    const HostRun second = run({"--seconds", "3.5", "--touches", file("tap.txt"), "--dump", "2.25:" + file("before.json"),
                                "--dump", "3.2:" + file("after.json")});
    ASSERT_EQ(second.exitCode, 0) << second.transcript();
    EXPECT_EQ(readDump(file("before.json"))["screen"], kMainMenu);
    const json chooser = readDump(file("after.json"));
    EXPECT_EQ(chooser["screen"], kChooseSong);
    EXPECT_EQ(chooser["scene"]["children"][0]["class"], "ChooseSongScene");
}

TEST_F(StateDumpHostTest, TheDrawerLeadsToTheSettingsWhoseChangesAreKeptAndTheFlagsWinForARun) {
    // The drawer opened by its arrow, then its settings button, then the music's step up.
    const HostRun closed = run({"--seconds", "2.3", "--dump", "2.2:" + file("closed.json")});
    ASSERT_EQ(closed.exitCode, 0) << closed.transcript();
    addTap("taps.txt", 2.3, pointOf(readDump(file("closed.json")), kDrawerArrowTag));
    const HostRun opened = run({"--seconds", "3.3", "--touches", file("taps.txt"), "--dump", "3.2:" + file("open.json")});
    ASSERT_EQ(opened.exitCode, 0) << opened.transcript();
    addTap("taps.txt", 3.3, pointOf(readDump(file("open.json")), kSettingsButtonTag));
    const HostRun shown = run({"--seconds", "3.7", "--touches", file("taps.txt"), "--dump", "3.6:" + file("settings.json")});
    ASSERT_EQ(shown.exitCode, 0) << shown.transcript();
    const json settings = readDump(file("settings.json"));
    ASSERT_EQ(settings["screen"], kSettings) << shown.transcript();
    EXPECT_NEAR(settings["values"]["PlayerSettings::musicVolume"].get<double>(), 0.7, 1e-6);
    addTap("taps.txt", 3.7, pointOf(settings, kMusicUpTag));
    const HostRun changed = run({"--seconds", "4.0", "--touches", file("taps.txt"), "--dump", "3.9:" + file("up.json")});
    ASSERT_EQ(changed.exitCode, 0) << changed.transcript();
    EXPECT_NEAR(readDump(file("up.json"))["values"]["PlayerSettings::musicVolume"].get<double>(), 0.8, 1e-6);

    // The next run starts with the kept volume; a flag chooses another for its run only.
    const HostRun kept = run({"--seconds", "0.2", "--dump", "0.1:" + file("kept.json")});
    EXPECT_NEAR(readDump(file("kept.json"))["values"]["PlayerSettings::musicVolume"].get<double>(), 0.8, 1e-6);
    const HostRun flagged =
        run({"--seconds", "0.2", "--music-volume", "0.25", "--fullscreen", "--dump", "0.1:" + file("flag.json")});
    const json flag = readDump(file("flag.json"));
    EXPECT_NEAR(flag["values"]["PlayerSettings::musicVolume"].get<double>(), 0.25, 1e-6) << flagged.transcript();
    EXPECT_EQ(flag["values"]["PlayerSettings::fullScreen"], true);
    const HostRun after = run({"--seconds", "0.2", "--dump", "0.1:" + file("after.json")});
    EXPECT_NEAR(readDump(file("after.json"))["values"]["PlayerSettings::musicVolume"].get<double>(), 0.8, 1e-6);
    EXPECT_EQ(readDump(file("after.json"))["values"]["PlayerSettings::fullScreen"], false);
}

TEST_F(StateDumpHostTest, AMalformedDumpIsRefusedAndOneWhoseTimeNeverCameFailsTheRun) {
    const HostRun malformed = run({"--dump", "soon:" + file("x.json")});
    EXPECT_EQ(malformed.exitCode, 2) << malformed.transcript();
    EXPECT_NE(malformed.err.find("--dump needs TIME:FILE"), std::string::npos) << malformed.transcript();

    const HostRun late = run({"--seconds", "0.5", "--dump", "5:" + file("late.json")});
    EXPECT_EQ(late.exitCode, 1) << late.transcript();
    EXPECT_NE(late.err.find("dump " + file("late.json") + " at 5.00 s not taken"), std::string::npos)
        << late.transcript();
}

}  // namespace
}  // namespace e2e

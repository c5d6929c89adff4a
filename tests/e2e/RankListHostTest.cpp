// The rank list as a player reaches it: vonaro-headless against the real vonaro-server, the
// main menu's rank button, the two tabs, the back button, and a second visit that shows the
// kept rankings without asking the server again.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DumpFiles.h"
#include "HeadlessProcess.h"
#include "HostAgainstServerTest.h"
#include "ServerProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

using nlohmann::json;

constexpr int kMainMenu = 1;
constexpr int kRankList = 13;

// Nodes of class `name` under `node`.
size_t countClass(const json& node, const std::string& name) {
    size_t count = node.value("class", "") == name ? 1 : 0;
    if (node.contains("children"))
        for (const json& child : node["children"]) count += countClass(child, name);
    return count;
}

// The own-row highlight strip: the 400 x 30 part of "mengban.png".
bool hasHighlight(const json& scene) {
    return !findNode(scene, [](const json& n) {
                return n.value("picture", "").find("mengban.png") != std::string::npos && n.contains("textureRect") &&
                       n["textureRect"].dump() == json::array({0, 0, 400, 30}).dump();
            }).is_null();
}

size_t answersIn(const HostRun& host) {
    size_t count = 0;
    const std::string line = "==========thread end ============";
    for (size_t at = host.err.find(line); at != std::string::npos; at = host.err.find(line, at + 1)) ++count;
    return count;
}

class RankListHostTest : public HostAgainstServerTest {};

// A tap at design point (x, y) at `at` seconds, as two lines of a touches file.
void tapAt(std::ofstream& out, double at, int x, int y) {
    out << at << " began 0 " << x << " " << y << "\n" << at + 0.05 << " ended 0 " << x << " " << y << "\n";
}

TEST_F(RankListHostTest, ThePlayersGameIsRankedHighlightedInBothTabsAndAskedForAgainOnTheNextVisit) {
    const HostRun game = run({"--play", packagedSongs().front().dataFile, "--autoplay"});
    ASSERT_EQ(game.exitCode, 0) << game.transcript();

    {
        std::ofstream taps(file("taps.txt"));
        tapAt(taps, 2.6, 767, 271);  // the drawer's arrow, once the drawer has closed
        tapAt(taps, 3.4, 734, 158);  // rank
        tapAt(taps, 4.6, 700, 80);   // the total tab
        tapAt(taps, 5.4, 760, 440);  // back
        tapAt(taps, 7.6, 767, 271);
        tapAt(taps, 8.4, 734, 158);
    }
    const HostRun host = run({"--touches", file("taps.txt"), "--seconds", "9.5", "--dump", "4.3:" + file("today.json"),
                              "--dump", "5.1:" + file("total.json"), "--dump", "6.5:" + file("menu.json"),
                              "--dump", "9.3:" + file("again.json")});
    ASSERT_EQ(host.exitCode, 0) << host.transcript();

    const json today = readDump(file("today.json"));
    ASSERT_EQ(today["screen"], kRankList) << host.transcript();
    const json& kept = today["tables"]["RankListScene::todayDatas"];
    ASSERT_EQ(kept.size(), 1u) << today["tables"].dump();
    EXPECT_EQ(kept[0][3], "1");
    EXPECT_EQ(kept[0][4], "1") << "the player's own row";
    EXPECT_EQ(today["tables"]["RankListScene::totalDatas"].size(), 1u);
    EXPECT_EQ(countClass(today["scene"], "MyListView"), 1u);
    EXPECT_EQ(countClass(today["scene"], "MyListAdapter2"), 1u);
    EXPECT_TRUE(hasHighlight(today["scene"]));

    const json total = readDump(file("total.json"));
    EXPECT_EQ(total["screen"], kRankList);
    EXPECT_EQ(countClass(total["scene"], "MyListView"), 1u) << "the today list left with the switch";
    EXPECT_TRUE(hasHighlight(total["scene"]));

    EXPECT_EQ(readDump(file("menu.json"))["screen"], kMainMenu);
    const json again = readDump(file("again.json"));
    EXPECT_EQ(again["screen"], kRankList);
    EXPECT_TRUE(hasHighlight(again["scene"]));
    EXPECT_EQ(again["tables"]["RankListScene::todayDatas"].size(), 1u) << "the new answers replace the last ones";
    EXPECT_EQ(answersIn(host), 8u) << "the four of the start-up chain and the two rankings on each visit\n"
                                   << host.transcript();
}

}  // namespace
}  // namespace e2e

// The whole game as a player goes through it, against the real vonaro-server: the tour in
// tools/tour/tour.touches (the taps of a first launch, the built-in player for the song)
// runs in vonaro-headless, and a state dump at each of the tour's steps checks the screen
// and the tables: the start-up chain registers the player, the chooser offers a song only
// the server has, downloads it with its percentage shown and plays it to a saved grade, and
// back in the chooser the song shows its new best score and its medals; the rank list has
// the player's row highlighted; the friends hub and list and the help tutorial follow.
// The headless host waits for downloads after every frame, so the steps come at fixed times.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessProcess.h"
#include "ServerProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

using nlohmann::json;

const std::string kTour = VONARO_SOURCE_DIR "/tools/tour/tour.touches";

// A point of the tour: the game time of its dump and its name.
struct Step {
    std::string time;
    std::string name;
};

// The steps the tour file names in its `# step TIME NAME` lines, and its `# end TIME`.
std::vector<Step> tourSteps(std::string& end) {
    std::ifstream in(kTour);
    std::vector<Step> steps;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string hash, kind, time, name;
        words >> hash >> kind >> time >> name;
        if (hash != "#") continue;
        if (kind == "step") steps.push_back({time, name});
        if (kind == "end") end = time;
    }
    return steps;
}

json readJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().empty() ? json() : json::parse(text.str());
}

json findNode(const json& node, const std::function<bool(const json&)>& match) {
    if (node.is_null()) return nullptr;
    if (match(node)) return node;
    for (const json& child : node["children"]) {
        json found = findNode(child, match);
        if (!found.is_null()) return found;
    }
    return nullptr;
}

bool shows(const json& dump, const std::function<bool(const json&)>& match) {
    return !findNode(dump["scene"], [&](const json& n) { return n.value("shown", false) && match(n); }).is_null();
}
bool showsClass(const json& dump, const std::string& name) {
    return shows(dump, [&](const json& n) { return n.value("class", "") == name; });
}
bool showsText(const json& dump, const std::string& text) {
    return shows(dump, [&](const json& n) { return n.value("text", "") == text; });
}

std::vector<std::string> firstRow(const json& dump, const std::string& table) {
    const json& rows = dump["tables"][table];
    if (!rows.is_array() || rows.empty()) return {};
    return rows[0].get<std::vector<std::string>>();
}

// The chooser's row of the song the server alone offers (its last field is not "5").
std::vector<std::string> serverSongRow(const json& dump) {
    for (const json& row : dump["tables"]["MyHttpUtils::songDatas"]) {
        const auto fields = row.get<std::vector<std::string>>();
        if (fields.size() > 11 && fields[11] != "5") return fields;
    }
    return {};
}

class TourEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (ServerProcess::binary().empty()) GTEST_SKIP() << "this build has no game server";
        server = std::make_unique<ServerProcess>(temp_ / "server", 60, std::vector<std::string>{"--allow-autoplay"});
        ASSERT_TRUE(server->started()) << server->output();
    }
    TempFolder temp_;
    std::unique_ptr<ServerProcess> server;
};

TEST_F(TourEndToEndTest, FromLaunchToASavedGradeOfADownloadedSong) {
    std::string end;
    const std::vector<Step> steps = tourSteps(end);
    ASSERT_FALSE(steps.empty()) << kTour;
    ASSERT_FALSE(end.empty()) << kTour << " names its end";
    std::vector<std::string> args{"--audio",   "null",          "--resources", resourcesDir(), "--cache-dir",
                                  temp_ / "cache", "--data-dir", temp_ / "data", "--server",   server->base(),
                                  "--no-render", "--autoplay",  "--touches",   kTour,          "--seconds",
                                  end};
    for (const Step& step : steps) args.insert(args.end(), {"--dump", step.time + ":" + (temp_ / (step.name + ".json"))});
    const HostRun host = runHeadless(args);
    ASSERT_FALSE(host.timedOut) << host.transcript();
    ASSERT_EQ(host.exitCode, 0) << host.transcript();
    std::map<std::string, json> at;
    for (const Step& step : steps) at[step.name] = readJson(temp_ / (step.name + ".json"));

    const json& menu = at["menu"];
    EXPECT_EQ(menu["screen"], 1);
    const std::vector<std::string> player = firstRow(menu, "UserInfo::userInfo");
    ASSERT_GT(player.size(), 8u) << "the start-up chain registered the player";
    EXPECT_TRUE(showsText(menu, player[2])) << "the nickname is shown";

    const json& chooser = at["chooser"];
    EXPECT_EQ(chooser["screen"], 2);
    const std::vector<std::string> song = serverSongRow(chooser);
    ASSERT_FALSE(song.empty()) << "the server offers a song of its own";

    EXPECT_TRUE(showsClass(at["asked"], "MyDialog")) << "choosing the song asks to download it";

    const json& download = at["download"];
    EXPECT_EQ(download["screen"], 2);
    EXPECT_TRUE(showsClass(download, "Loading")) << "the download indicator is up";
    EXPECT_TRUE(shows(download, [](const json& n) {
        const std::string text = n.value("text", "");
        return n.value("class", "") == "engine::LabelAtlas" && !text.empty() && text.back() == ':';
    })) << "with its percentage (':' is the digits' percent sign)";
    EXPECT_FALSE(showsClass(at["downloaded"], "Loading")) << "the indicator is gone once both files are in";
    EXPECT_TRUE(std::ifstream(temp_ / ("cache/" + song[2])).good()) << "the music is in the cache";
    EXPECT_TRUE(std::ifstream(temp_ / ("cache/" + song[3])).good()) << "the game data is in the cache";

    EXPECT_EQ(at["playing"]["screen"], 17);

    const json& result = at["result"];
    EXPECT_EQ(result["screen"], 17);
    EXPECT_TRUE(showsClass(result, "ResultPanel"));
    const std::string line = host.resultLine();
    ASSERT_NE(line.find("win=1"), std::string::npos) << host.transcript();
    const size_t from = line.find("score=") + 6;
    const std::string score = line.substr(from, line.find(' ', from) - from);
    EXPECT_TRUE(showsText(result, score)) << "the result panel shows the score " << score;

    const json& best = at["best"];
    EXPECT_EQ(best["screen"], 2) << "back in the chooser";
    const std::vector<std::string> bestRow = serverSongRow(best);
    ASSERT_GT(bestRow.size(), 5u);
    EXPECT_EQ(bestRow[5], score) << "the song's row has the new best score";
    EXPECT_TRUE(showsText(best, song[1])) << "the song's title is on the panel";
    EXPECT_TRUE(showsText(best, score)) << "and its best score";
    for (const char* medal : {"medal_scores.png", "medal_combos.png", "medal_hits.png"}) {
        EXPECT_TRUE(shows(best, [&](const json& n) { return n.value("picture", "") == medal; })) << medal;
    }

    const json& rank = at["rank"];
    EXPECT_EQ(rank["screen"], 13);
    const json own = findNode(rank["scene"], [&](const json& n) {
        return n.value("class", "") == "MyListAdapter2" && n.value("shown", false) &&
               !findNode(n, [](const json& p) { return p.value("picture", "") == "mengban.png"; }).is_null();
    });
    ASSERT_FALSE(own.is_null()) << "a highlighted row in the rank list";
    EXPECT_FALSE(findNode(own, [&](const json& n) { return n.value("text", "") == player[2]; }).is_null())
        << "the highlighted row is the player's";
    EXPECT_FALSE(findNode(own, [&](const json& n) { return n.value("text", "") == score; }).is_null())
        << "with the score just played";

    EXPECT_EQ(at["friends"]["screen"], 4) << "the friends hub";
    const json& friendList = at["friendlist"];
    EXPECT_EQ(friendList["screen"], 5) << "the friend list";
    EXPECT_TRUE(friendList["tables"]["MyHttpUtils::friendListDatas"].empty()) << "a new player has no friend yet";
    EXPECT_EQ(at["help"]["screen"], 18) << "the help tutorial";
    EXPECT_TRUE(showsClass(at["help"], "Help"));

    // The grade was saved on the server: the next launch of the same player has its score.
    const std::string next = temp_ / "next.json";
    const HostRun again = runHeadless({"--audio", "null", "--resources", resourcesDir(), "--cache-dir", temp_ / "cache",
                                       "--data-dir", temp_ / "data", "--server", server->base(), "--no-render",
                                       "--seconds", "3", "--dump", "2.5:" + next});
    ASSERT_EQ(again.exitCode, 0) << again.transcript();
    const std::vector<std::string> saved = firstRow(readJson(next), "UserInfo::userInfo");
    ASSERT_GT(saved.size(), 8u) << again.transcript();
    EXPECT_EQ(saved[0], player[0]) << "the same player";
    EXPECT_EQ(saved[8], score) << "whose total is the grade just saved";
}

}  // namespace
}  // namespace e2e

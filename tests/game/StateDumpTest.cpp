// The game's state dump: the running screen's number, its tree and every answer table.

#include "app/StateDump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/UserInfo.h"
#include "screens/RankListScene.h"
#include "support/GameTestFixture.h"
#include "support/LocalHttpServer.h"

using nlohmann::json;

namespace {

// The first node of the tree, depth first, that `match` accepts; null json when none.
json findNode(const json& node, const std::function<bool(const json&)>& match) {
    if (match(node)) return node;
    for (const json& child : node["children"]) {
        json found = findNode(child, match);
        if (!found.is_null()) return found;
    }
    return nullptr;
}

}  // namespace

class StateDumpTest : public GameTestFixture {};

TEST_F(StateDumpTest, NamesTheScreenAndShowsItsButtonsWhereTheyCanBeTapped) {
    // A registered player: the main menu's start button asks for the songs at once.
    testsupport::LocalHttpServer server([](const testsupport::RecordedRequest&) {
        return testsupport::Reply::answer(200, "abc7|Song|a.mp3|a.dat|x|1|1|1|3|3|3|1");
    });
    engine::Settings::instance().setServerBase(server.url(""));
    UserInfo::userInfo = {{"42", "9001", "Mei", "", "", "", "", "", "1200"}};
    EXPECT_EQ(json::parse(StateDump::toJson(0))["screen"], GameApp::kNoScene);
    launchGame();
    const json state = json::parse(StateDump::toJson(1.5));
    EXPECT_EQ(state["time"], 1.5);
    EXPECT_EQ(state["screen"], SceneId::kMainMenu);
    EXPECT_EQ(state["scene"]["children"][0]["class"], "MainMenuScene");

    const json start = findNode(state["scene"], [](const json& n) { return n["tag"] == 1001; });
    ASSERT_FALSE(start.is_null());
    EXPECT_EQ(start["shown"], true);
    const engine::Vec2 at{start["world"][0].get<float>(), start["world"][1].get<float>()};
    const json picture = findNode(start, [](const json& n) { return n.contains("picture"); });
    EXPECT_EQ(picture["picture"], "bg_main_2.png");

    tap(at);
    ASSERT_TRUE(server.waitForRequests(1)) << "the start button was where the dump said";
    engine::HttpClient::instance().waitUntilIdle();
    for (int frame = 0; frame < 60 && json::parse(StateDump::toJson(2))["screen"] != SceneId::kChooseSong; ++frame)
        frames(1);
    EXPECT_EQ(json::parse(StateDump::toJson(2))["screen"], SceneId::kChooseSong);
    engine::HttpClient::instance().shutdown();
    UserInfo::userInfo.clear();
}

TEST_F(StateDumpTest, CarriesEveryTableAndValueAsTheGameHasThem) {
    GlobalData::zh_cn = {{"0", "\xE5\x88\x86\xE6\x95\xB0"}, {"1", "a\"b\\c\n"}};
    GlobalData::emptyStr = "<!-- -->";
    UserInfo::userInfo = {{"42", "1001", "A&B =+%"}};
    MyHttpUtils::todayDatas = {{"42", "me", "100", "1", "1"}};
    MyHttpUtils::songDatas = {{""}, {"1", "t"}};
    MyHttpUtils::friendInfoDatas = {{"x"}};
    RankListScene::totalDatas = {{"42", "me", "900", "3", "1"}};
    NetDatas::retValue = -1;
    MyHttpUtils::s_pIsThreadEnd = true;

    const json state = json::parse(StateDump::toJson(0));
    const json tables = state["tables"];
    EXPECT_EQ(tables["GlobalData::zh_cn"].get<StringTable>(), GlobalData::zh_cn);
    EXPECT_EQ(tables["UserInfo::userInfo"].get<StringTable>(), UserInfo::userInfo);
    EXPECT_EQ(tables["MyHttpUtils::todayDatas"].get<StringTable>(), MyHttpUtils::todayDatas);
    EXPECT_EQ(tables["MyHttpUtils::totalDatas"], json::array());
    EXPECT_EQ(tables["MyHttpUtils::songDatas"].get<StringTable>(), MyHttpUtils::songDatas);
    EXPECT_EQ(tables["MyHttpUtils::friendInfoDatas"].get<StringTable>(), MyHttpUtils::friendInfoDatas);
    EXPECT_EQ(tables["RankListScene::totalDatas"].get<StringTable>(), RankListScene::totalDatas);
    for (const char* name : {"MyHttpUtils::friendListDatas", "MyHttpUtils::friendRecommandDatas",
                             "MyHttpUtils::userSongDatas", "RankListScene::todayDatas"})
        EXPECT_EQ(tables[name], json::array()) << name;
    EXPECT_EQ(state["values"]["GlobalData::emptyStr"], "<!-- -->");
    EXPECT_EQ(state["values"]["NetDatas::retValue"], -1);
    EXPECT_EQ(state["values"]["MyHttpUtils::s_pIsThreadEnd"], true);
}

TEST_F(StateDumpTest, WritesItsFileWholeOrReportsThatItCannot) {
    launchGame();
    const std::string path = dataDir() + "state.json";
    ASSERT_TRUE(StateDump::writeFile(path, 3));
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(json::parse(text.str())["screen"], SceneId::kMainMenu);

    EXPECT_FALSE(StateDump::writeFile(dataDir() + "no-such-folder/state.json", 3));
    EXPECT_EQ(logCount("StateDump: cannot write"), 1);
}

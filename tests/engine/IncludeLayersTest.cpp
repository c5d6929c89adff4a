// The layers as the includes draw them: every #include of a file under engine/ or Classes/
// must follow an edge of the table below. A new edge is a design decision: add it here, in
// the direction the layers run, or cut the include. The game's part of the table is the one
// Classes/CMakeLists.txt links (each layer over the layers below it), and a test holds the
// two together.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

using Edge = std::pair<std::string, std::string>;
using Layers = std::map<std::string, std::set<std::string>>;

// Folder -> folders it may include. Lower layers first; no engine folder lists a game folder,
// so the engine never includes the game.
const Layers kLayered = {
    {"engine/base", {}},
    {"engine/platform", {"engine/base"}},
    {"engine/graphics", {"engine/base", "engine/platform"}},
    {"engine/actions", {"engine/base", "engine/graphics"}},
    {"engine/core", {"engine/base", "engine/platform", "engine/actions"}},
    {"engine/nodes", {"engine/base", "engine/core", "engine/actions", "engine/graphics", "engine/platform"}},
    {"engine/render", {"engine/base", "engine/core", "engine/graphics", "engine/nodes", "engine/platform"}},
    // the director runs scenes: the top of the engine
    {"engine/director", {"engine/base", "engine/platform", "engine/graphics", "engine/actions", "engine/core",
                         "engine/nodes", "engine/render"}},
    // picture codecs and text: installed by programs, included by no layer
    {"engine/backends", {"engine/base", "engine/graphics", "engine/platform"}},
    // the floor: shared tables, screen metrics and numbers, the application object
    {"Classes/ground", {"engine/base", "engine/core", "engine/director", "engine/nodes", "engine/platform"}},
    {"Classes/notes", {"engine/base", "engine/core", "engine/director", "engine/actions", "engine/nodes"}},
    {"Classes/net", {"engine/base", "engine/graphics", "engine/nodes", "engine/platform", "Classes/ground"}},
    {"Classes/ui", {"engine/base", "engine/core", "engine/director", "engine/actions", "engine/graphics", "engine/nodes",
                    "engine/platform", "Classes/ground", "Classes/net"}},
    {"Classes/replay", {"engine/base", "engine/core", "engine/director", "engine/actions", "engine/nodes",
                        "engine/platform", "Classes/ground"}},
    {"Classes/play", {"engine/base", "engine/core", "engine/director", "engine/actions", "engine/nodes", "engine/platform",
                      "Classes/ground", "Classes/net", "Classes/notes", "Classes/replay", "Classes/ui"}},
    {"Classes/screens", {"engine/base", "engine/core", "engine/director", "engine/actions", "engine/nodes", "engine/platform",
                         "Classes/ground", "Classes/net", "Classes/ui"}},
    {"Classes/friends", {"engine/base", "engine/core", "engine/director", "engine/actions", "engine/nodes", "engine/platform",
                         "Classes/ground", "Classes/net", "Classes/ui"}},
    // the top: the hosts' entry, the screen table, the headless game and the state dump
    {"Classes/app", {"engine/base", "engine/core", "engine/director", "engine/actions", "engine/graphics", "engine/nodes",
                     "engine/platform", "engine/render", "Classes/ground", "Classes/net", "Classes/notes", "Classes/ui",
                     "Classes/replay", "Classes/play", "Classes/screens", "Classes/friends"}},
};

// Folder of a project file ("engine/nodes", "Classes/play"), or "" for anything else.
std::string folderOf(const fs::path& relative) {
    auto it = relative.begin();
    if (it == relative.end()) return "";
    const std::string top = it->string();
    if (top != "engine" && top != "Classes") return "";
    if (++it == relative.end()) return "";
    const std::string sub = it->string();
    if (++it == relative.end()) return "";  // a file directly in the top folder
    return top + "/" + sub;
}

// Folder an include names: "engine/x/..." or a game folder "play/...".
std::string targetOf(const std::string& include, const fs::path& root) {
    const fs::path path(include);
    auto it = path.begin();
    if (it == path.end()) return "";
    const std::string first = it->string();
    if (++it == path.end()) return "";
    if (first == "engine") return "engine/" + it->string();
    if (fs::is_directory(root / "Classes" / first)) return "Classes/" + first;
    return "";
}

struct Scan {
    std::set<Edge> edges;
    std::vector<std::string> forbidden;  // includes that break a rule of their own
};

Scan scanSources(const fs::path& root) {
    Scan scan;
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    for (const char* top : {"engine", "Classes"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            const fs::path relative = fs::relative(entry.path(), root);
            const std::string from = folderOf(relative);
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string name = m[2];
                const bool game = std::string(top) == "Classes";
                if (game && (name.rfind("SDL", 0) == 0 || name.rfind("curl/", 0) == 0 || name == "jni.h"))
                    scan.forbidden.push_back(relative.string() + ": " + name + " (the game reaches them through engine/)");
                const std::string to = targetOf(name, root);
                if (!from.empty() && !to.empty() && to != from) scan.edges.insert({from, to});
            }
        }
    }
    return scan;
}

// What breaks the layers in the tree at `root`: one line per include off the table.
std::vector<std::string> violations(const fs::path& root) {
    const Scan scan = scanSources(root);
    std::vector<std::string> found = scan.forbidden;
    for (const Edge& e : scan.edges) {
        const auto layer = kLayered.find(e.first);
        if (layer == kLayered.end() || layer->second.count(e.second) == 0)
            found.push_back(e.first + " includes " + e.second + ": not an edge of the layers (see the table above)");
    }
    return found;
}

TEST(IncludeLayers, EveryIncludeFollowsAnEdgeOfTheTable) {
    const fs::path root(VONARO_SOURCE_DIR);
    ASSERT_FALSE(scanSources(root).edges.empty()) << "no sources found under " << root;
    for (const std::string& rule : violations(root)) ADD_FAILURE() << rule;
}

// A tree of its own with one file: the include it holds is caught, or let through when the
// table allows it.
TEST(IncludeLayers, AnIncludeOffTheTableIsCaught) {
    struct Case {
        const char* file;
        const char* include;
        bool caught;
    };
    const Case cases[] = {
        {"Classes/net/Bad.cpp", "\"screens/MainMenuScene.h\"", true},  // a layer up
        {"Classes/ground/Bad.h", "\"ui/BaseLayer.h\"", true},          // the floor reaching up
        {"Classes/replay/Bad.cpp", "\"play/GameScene.h\"", true},     // below the play screen
        {"Classes/screens/Bad.cpp", "\"friends/FriendMain.h\"", true},  // beside it
        {"Classes/notes/Bad.h", "\"net/MyHttpUtils.h\"", true},
        {"Classes/ui/Bad.cpp", "<SDL2/SDL.h>", true},                 // a library the engine wraps
        {"engine/base/Bad.cpp", "\"engine/nodes/Node.h\"", true},
        {"engine/nodes/Bad.cpp", "\"ground/GameApp.h\"", true},       // the engine reaching the game
        {"Classes/play/Good.cpp", "\"replay/Replay.h\"", false},
        {"Classes/app/Good.cpp", "\"friends/FriendMain.h\"", false},
        {"Classes/ui/Good.h", "\"ground/StringTable.h\"", false},
    };
    for (const Case& c : cases) {
        TempFolder tree;
        ASSERT_FALSE(tree.path().empty());
        const fs::path root(tree.path());
        for (const auto& [folder, allowed] : kLayered) fs::create_directories(root / folder);
        std::ofstream(root / c.file) << "#pragma once\n#include " << c.include << "\n";
        const auto found = violations(root);
        EXPECT_EQ(!found.empty(), c.caught) << c.file << " includes " << c.include
                                            << (found.empty() ? "" : ": " + found.front());
    }
}

// The game's layers as Classes/CMakeLists.txt links them: each layer and every game layer it
// reaches through its links.
Layers linkedGameLayers(const fs::path& cmakeLists) {
    std::ifstream in(cmakeLists);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    std::map<std::string, std::vector<std::string>> direct;
    const std::regex call(R"(\nvonaro_game_layer\((\w+)([^)]*)\))");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), call); it != std::sregex_iterator(); ++it) {
        std::istringstream words((*it)[2].str());
        std::string word;
        bool links = false;
        auto& below = direct[(*it)[1].str()];
        while (words >> word) {
            if (word == "LINKS" || word == "EXTERNAL") links = word == "LINKS";
            else if (links) below.push_back(word);
        }
    }
    Layers reached;
    for (const auto& [layer, below] : direct) {
        std::vector<std::string> open = below;
        auto& seen = reached["Classes/" + layer];
        while (!open.empty()) {
            const std::string next = open.back();
            open.pop_back();
            if (!seen.insert("Classes/" + next).second) continue;
            for (const std::string& further : direct[next]) open.push_back(further);
        }
    }
    return reached;
}

TEST(IncludeLayers, TheGameTableIsTheOneTheBuildLinks) {
    const fs::path root(VONARO_SOURCE_DIR);
    const Layers linked = linkedGameLayers(root / "Classes" / "CMakeLists.txt");
    ASSERT_FALSE(linked.empty()) << "no vonaro_game_layer in Classes/CMakeLists.txt";
    for (const auto& entry : fs::directory_iterator(root / "Classes")) {
        if (!entry.is_directory()) continue;
        const std::string folder = "Classes/" + entry.path().filename().string();
        EXPECT_TRUE(linked.count(folder)) << folder << " is no layer of Classes/CMakeLists.txt";
        EXPECT_TRUE(kLayered.count(folder)) << folder << " is not in the table above";
    }
    for (const auto& [layer, reached] : linked) {
        const auto row = kLayered.find(layer);
        ASSERT_NE(row, kLayered.end()) << layer;
        std::set<std::string> tabled;
        for (const std::string& folder : row->second)
            if (folder.rfind("Classes/", 0) == 0) tabled.insert(folder);
        EXPECT_EQ(tabled, reached) << layer << ": the table and the layers it links differ";
    }
}

}  // namespace

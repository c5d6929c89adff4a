// The layers as the includes draw them: every #include of a file under engine/ or Classes/
// must follow an edge of the table below. A new edge is a design decision: add it here, in
// the direction the layers run, or cut the include. Edges marked "to be cut" run the wrong
// way today and are listed so that no new one joins them; one that disappears leaves the
// table.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Edge = std::pair<std::string, std::string>;

// Folder -> folders it may include. Lower layers first; no engine folder lists a game folder,
// so the engine never includes the game.
const std::map<std::string, std::set<std::string>> kLayered = {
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
    // the top: the hosts' entry, the screen table and the state dump know every layer
    {"Classes/app", {"engine/base", "engine/core", "engine/director", "engine/actions", "engine/graphics", "engine/nodes",
                     "engine/platform", "engine/render", "Classes/ground", "Classes/net", "Classes/notes", "Classes/ui",
                     "Classes/replay", "Classes/play", "Classes/screens", "Classes/friends"}},
};

// Edges that run against the layers today, each to be cut (none at present).
const std::set<Edge> kToBeCut = {};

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

TEST(IncludeLayers, EveryIncludeFollowsAnEdgeOfTheTable) {
    const fs::path root(VONARO_SOURCE_DIR);
    const Scan scan = scanSources(root);
    ASSERT_FALSE(scan.edges.empty()) << "no sources found under " << root;
    for (const std::string& rule : scan.forbidden) ADD_FAILURE() << rule;
    for (const Edge& e : scan.edges) {
        const auto layer = kLayered.find(e.first);
        const bool layered = layer != kLayered.end() && layer->second.count(e.second) > 0;
        EXPECT_TRUE(layered || kToBeCut.count(e) > 0)
            << e.first << " includes " << e.second << ": not an edge of the layers (see the table above)";
    }
    for (const Edge& e : kToBeCut)
        EXPECT_TRUE(scan.edges.count(e) > 0) << e.first << " -> " << e.second << " is cut: take it off the table";
}

}  // namespace

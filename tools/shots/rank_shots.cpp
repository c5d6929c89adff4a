// Draws the rank list headless and saves the pictures the README shows: today's table and
// the all-time table, each with the player's own row highlighted.
//   build/tools/shots/vonaro-rank-shots docs/screenshots

#include <cstdio>
#include <string>
#include <vector>

#include "ShotStage.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "ground/GlobalData.h"
#include "screens/RankListScene.h"

namespace {

constexpr engine::Vec2 kTotalTab{700, 80};
constexpr const char* kOwnName = "我";

// Rank rows from names and scores in ranking order: equal scores share a rank, the row
// named kOwnName is the player's.
StringTable ranking(const std::vector<std::pair<const char*, int>>& players) {
    StringTable rows;
    int rank = 0;
    for (size_t i = 0; i < players.size(); ++i) {
        if (i == 0 || players[i].second != players[i - 1].second) rank = static_cast<int>(i) + 1;
        const bool own = std::string(players[i].first) == kOwnName;
        rows.push_back({std::to_string(100 + i), players[i].first, std::to_string(players[i].second),
                        std::to_string(rank), own ? "1" : "0"});
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vonaro-rank-shots OUT_DIR\n");
        return 2;
    }
    ShotStage stage(argv[1]);
    if (!stage.ready()) return 1;
    for (int i = 0; i <= 30; ++i) GlobalData::zh_cn.push_back({std::to_string(i), i == 30 ? "还没有人上榜" : ""});

    StringTable rows = ranking({{"晨风", 18640}, {"小鹿", 15210}, {"我", 12800}, {"阿杰", 12800},
                                {"星河", 9930}, {"柚子", 7420}, {"木木", 5100}, {"南风", 2260}});
    rows.push_back({RankListScene::kSeparator});
    const StringTable total = ranking({{"夜航", 482300}, {"晨风", 455120}, {"星河", 390410}, {"小鹿", 390410},
                                       {"我", 301250}, {"南风", 288900}, {"阿杰", 210330}, {"柚子", 199870},
                                       {"木木", 120400}, {"白桃", 98760}});
    rows.insert(rows.end(), total.begin(), total.end());

    engine::Director::getInstance()->runWithScene(RankListScene::scene(rows));
    ShotStage::frames(2);
    bool saved = stage.save("rank-today.png");
    ShotStage::tap(kTotalTab);
    ShotStage::frames(2);
    saved = stage.save("rank-total.png") && saved;
    return saved ? 0 : 1;
}

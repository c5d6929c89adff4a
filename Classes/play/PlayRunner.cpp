#include "play/PlayRunner.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "net/SongRow.h"
#include "play/GameData.h"
#include "play/GameScene.h"
#include "play/SectionClock.h"
#include "play/Timeline.h"

int PlayRunner::printTimeline(const std::string& path, std::FILE* out) {
    GameDataTable table;
    std::string reason;
    if (!GameData::readFile(path, table, reason)) {
        engine::logError("timeline: %s", reason.c_str());
        return 1;
    }
    for (const auto& event : Timeline::build(table, SectionClock::kLeadTime))
        std::fprintf(out, "%.3f %d %d %d\n", static_cast<double>(event.getTime()), event.getRecord(), event.getKind(),
                     static_cast<int>(event.getType()));
    return 0;
}

std::vector<std::vector<std::string>> PlayRunner::packagedSongs() {
    std::vector<std::vector<std::string>> rows;
    const std::string text = engine::FileUtils::instance().getStringFromFile(kPackagedSongs);
    if (text.empty()) {
        engine::logError("PlayRunner: the packaged songs table \"%s\" is empty or missing", kPackagedSongs);
        return rows;
    }
    for (std::string record : MyHttpUtils::split(text, "#")) {
        // Records may sit on lines of their own.
        const size_t first = record.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) continue;
        const size_t last = record.find_last_not_of(" \t\r\n");
        rows.push_back(MyHttpUtils::split(record.substr(first, last - first + 1), "|"));
    }
    return rows;
}

std::optional<std::vector<std::string>> PlayRunner::findPackagedSong(const std::string& dataFile) {
    for (auto& row : packagedSongs())
        if (row.size() > SongRow::kDataFile && row[SongRow::kDataFile] == dataFile) return row;
    return std::nullopt;
}

bool PlayRunner::enterPackagedSong(const std::string& dataFile, std::string& reason) {
    auto row = findPackagedSong(dataFile);
    if (!row) {
        reason = "no packaged song \"" + dataFile + "\" (see " + kPackagedSongs + ")";
        return false;
    }
    GameApp::ChangeScene(SceneId::kGame, StringTable{*row});
    if (!GameScene::lastRefusal().empty()) {
        reason = "the play screen refused \"" + dataFile + "\": " + GameScene::lastRefusal();
        return false;
    }
    return true;
}

std::string PlayRunner::resultLine() {
    const auto& result = GameScene::lastResult();
    return result ? "result: " + result->describe() : "result: none";
}

#pragma once
// Helpers of the play screen's tests: game data files written into the temporary cache
// folder, song rows naming them, entering screen 17 as the song chooser would, and running
// up to the start of the play loop.

#include <fstream>
#include <string>

#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "play/BloodBar.h"
#include "play/GameScene.h"
#include "support/GameTestFixture.h"

class GameSceneFixture : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        GameScene::clearLastResult();
    }

    // Fixed records: health 100 of 100 (+5 / -10 / -10), thresholds 0.9 / 0.7 / 0.5, tail 2 s,
    // 100 per hit, 10 per chained note, 5 s of double score, music end at 60 s.
    static constexpr const char* kFixed =
        "100|100|5|10|10#0.9|0.7|0.5#0.9|0.7|0.5#0.9|0.7|0.5#2|100|10|5|60|";

    // A file of the fixed records followed by `sections` ("start|end|span|beats|kind|group"
    // records joined by "#", `count` of them).
    static std::string dataText(int count, const std::string& sections, const char* fixed = kFixed) {
        return std::string(fixed) + std::to_string(count) + "#" + sections;
    }

    void writeCacheFile(const std::string& name, const std::string& text) const {
        std::ofstream(cacheDir() + name, std::ios::binary) << text;
    }

    // A song row of 12 fields; kind "5" marks a packaged song.
    static StringTable songRow(const std::string& dataFile, const std::string& kind = "1",
                               const std::string& music = "song.mp3") {
        return {{"7", "title", music, dataFile, "line", "-1", "-1", "-1", "3", "3", "3", kind}};
    }

    // Enters screen 17 with the rows, as the chooser does, and lets the switch happen.
    GameScene* enter(const StringTable& rows) {
        GameApp::ChangeScene(SceneId::kGame, rows);
        frames(1);
        return dynamic_cast<GameScene*>(runningLayer());
    }

    // Writes the file to the cache and enters the screen with it.
    GameScene* enterWith(const std::string& text, const std::string& name = "test.dat") {
        writeCacheFile(name, text);
        return enter(songRow(name));
    }

    // True when a log line written after the first `mark` lines contains `text`.
    bool loggedSince(size_t mark, const std::string& text) const {
        const auto lines = logLines();
        for (size_t i = mark; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    }

    // From entering to the first step of the play loop (the music starts at 5 s).
    void runCountDown() { advance(5.0f); }
};

// Draws the song chooser headless and saves the pictures the README shows: the carousel with
// a song centred and standing out beside one marked not downloaded, the panel with medals,
// the download indicator at a percentage, and the stop dialog. The download is real: a
// local file server of the test support answers it and holds the transfer at 42 %.
//   build/tools/shots/vonaro-chooser-shots docs/screenshots

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "ShotStage.h"
#include "engine/director/Director.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Settings.h"
#include "ground/GlobalData.h"
#include "net/MyHttpUtils.h"
#include "net/SongDownloader.h"
#include "play/PlayRunner.h"
#include "screens/ChooseSongScene.h"
#include "support/FaultyFileServer.h"
#include "ui/Loading.h"

namespace {

constexpr const char* kServerMusic = "harbour_lights.mp3";

// The horizontal offset of a list item at height `d` on the 480-high screen: 0 at the bottom and
// top edges, -200 at the middle. Heights 120 and 360 both give -100, and the two branches meet at
// 240.
float arcX(float d) { return d >= 240.f ? -200.f * (1.f - (d - 240.f) / 240.f) : -200.f * d / 240.f; }

engine::Vec2 onItem(const SongList& list, int i) {
    // Items lie one pitch apart, going down from the list's own position. The point depends on
    // where the list stands now, so it must be worked out again after the list has moved.
    const float d = list.getPositionY() - static_cast<float>(i) * list.getPitch();
    return {list.getPositionX() + arcX(d) - 10.f, d};
}

void fillTexts() {
    // The position in the array is the text's number, so the empty entries hold places: 6 asks to
    // download, 7 to resume, 14 to retry and 15 to stop.
    const char* texts[16] = {"分数", "连击", "", "", "", "", "这首歌还没有下载，现在下载吗？",
                             "这首歌没有下载完，继续下载吗？", "", "", "", "", "", "", "网络出错了，重试吗？",
                             "正在下载，要停止吗？"};
    for (int i = 0; i < 16; ++i) GlobalData::zh_cn.push_back({std::to_string(i), texts[i]});
}

StringTable songs() {
    StringTable rows = PlayRunner::packagedSongs();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<std::string>& row = rows[i];
        // Made-up results that differ from row to row: the first song gets 182460 in this column,
        // the second 183460.
        row[5] = std::to_string(182460 + 1000 * i);
        row[6] = std::to_string(212 + i);
        row[7] = std::to_string(i);
        row[8] = "0";
        row[9] = "1";
        row[10] = i == 0 ? "3" : "2";
    }
    // Copied from a packaged row so that it has the same columns, which needs at least one
    // packaged song. It is added last, and main() relies on that to find it.
    std::vector<std::string> server = rows.front();
    server[0] = "90";
    server[1] = "港口灯火";
    server[2] = kServerMusic;
    server[3] = "harbour_lights.dat";
    server[4] = "进阶 · 128 BPM";
    server[5] = server[6] = server[7] = "-1";
    server[8] = server[9] = server[10] = "3";
    server[11] = "0";
    rows.push_back(server);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vonaro-chooser-shots OUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    std::filesystem::create_directories(out);
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("vonaro-chooser-shots-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work / "cache");
    std::filesystem::create_directories(work / "data");

    testsupport::FaultyFileServer server;
    const std::string music = testsupport::randomBytes(400 * 1000, 7);
    server.addFile(kServerMusic, music);
    // A GET stalls after 168,000 of the 400,000 bytes, which is 42 %. The wait for "42:" below
    // depends on both numbers, so they must change together. Other methods are answered without a
    // fault.
    server.setPlan([](const testsupport::FileRequest& request) {
        return request.method == "GET" ? testsupport::Fault{testsupport::Fault::Kind::StallAfter, 168 * 1000, 200}
                                       : testsupport::Fault{};
    });

    // The folders and the server address are set before the scene exists, so its download goes to
    // the local server and into the work folder.
    engine::Settings& settings = engine::Settings::instance();
    settings.setCacheDir((work / "cache").string());
    settings.setDataDir((work / "data").string());
    settings.setServerBase(server.base());
    ShotStage stage(out);
    if (!stage.ready()) return 1;
    fillTexts();
    MyHttpUtils::songDatas = songs();

    // This reference keeps the scene alive while `chooser` and `list` point into it as plain
    // pointers.
    engine::RefPtr<engine::Scene> scene = ChooseSongScene::scene({});
    engine::Director::getInstance()->runWithScene(scene);
    ShotStage::frames(2);
    // A first child of another type gives null, which ends the run at the check below instead of
    // being used.
    auto* chooser = dynamic_cast<ChooseSongScene*>(scene->getChildren().front().get());
    SongList* list = chooser ? chooser->getSongList() : nullptr;
    if (!list) return 1;
    const int last = list->getItemCount() - 1;
    // The second song centred: the last one, not downloaded, shows its mark below it.
    ShotStage::tap(onItem(*list, 1));
    ShotStage::frames(30);
    bool saved = stage.save("chooser.png");

    // The first tap brings the last song to the centre, and the 30 frames let the list move there.
    // The second tap, at a newly computed point, opens the download dialog.
    ShotStage::tap(onItem(*list, last));
    ShotStage::frames(30);
    ShotStage::tap(onItem(*list, last));
    ShotStage::frames(2);
    ShotStage::tap({300.f, 200.f});  // the download dialog's first button
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Gives an empty string until the indicator and its counter exist, so the loop below simply
    // goes on waiting for them.
    const auto counter = [&] {
        Loading* loading = chooser->getDownloadLoading();
        return loading && loading->getCounter() ? loading->getCounter()->getString() : std::string();
    };
    // The transfer runs in real time beside the frames, so the number of frames needed varies;
    // yielding gives its thread a chance to run. The limit ends the wait after 30 seconds.
    while (counter() != "42:" && std::chrono::steady_clock::now() < limit) {
        ShotStage::frames(1);
        std::this_thread::yield();
    }
    ShotStage::frames(20);
    // save stands first in the condition, so this picture is taken even when an earlier one
    // failed, while the failure still reaches the exit status.
    saved = stage.save("download.png") && saved;
    // The back key during a download brings up the stop dialog; two frames let it appear.
    chooser->keyBackClicked();
    ShotStage::frames(2);
    saved = stage.save("stop-dialog.png") && saved;

    // The held transfer is let go first, since the wait below could not see it finish otherwise.
    // The work folder is removed only after that wait, as the download writes into it.
    server.release();
    SongDownloader::waitUntilIdle(std::chrono::seconds(30));
    std::filesystem::remove_all(work);
    return saved ? 0 : 1;
}

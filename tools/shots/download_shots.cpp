// Draws the song chooser's two download dialogs headless against a running game server, with
// the server's own texts and songs, and saves them for the contact sheet: the stop dialog
// (Back while a song's music file downloads) and the retry dialog (the restarted transfer
// finds the network gone). A pass-through proxy of the test support stands between the game
// and the server: it holds the music file's answer after its first bytes, so Back comes in
// the middle of the transfer, and its end takes the network away.
//   build/tools/shots/vonaro-download-shots OUT_DIR http://127.0.0.1:PORT

#include <cstdio>
#include <memory>
#include <string>

#include "ServerSteps.h"
#include "ShotStage.h"
#include "engine/platform/Settings.h"
#include "ground/GameApp.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/SongDownloader.h"
#include "net/SongRow.h"
#include "screens/ChooseSongScene.h"
#include "support/HoldingProxy.h"
#include "ui/DropSprite.h"
#include "ui/Loading.h"
#include "ui/MyDialog.h"

namespace {

using serversteps::runUntil;
using serversteps::send;
using serversteps::settle;
using serversteps::tapNode;

constexpr int kPlayer = 870000;
// The music file's answer is held after this many body bytes.
constexpr std::int64_t kHeldBytes = 64 * 1024;
// Frames the stop dialog's restart button may take to act.
constexpr int kRestartFrames = 120;
// Where the song standing on the carousel's centre line is tapped (as the tour taps it).
constexpr engine::Vec2 kCentredSong{520, 240};

// The texts, the player and the player's songs, as the main menu leaves them for the chooser.
bool prepareServer() {
    if (!serversteps::loadTexts()) return false;
    const std::string uid = serversteps::registerPlayer(kPlayer, "我");
    if (uid.empty()) return false;
    RequestCatalog::prepareUserSongs(uid);
    return send() && !MyHttpUtils::songDatas.empty();
}

// The first of the player's songs that only the server has; -1 when there is none.
int firstServerSong(const StringTable& songs) {
    for (std::size_t i = 0; i < songs.size(); ++i)
        if (songs[i].size() == SongRow::kFieldCount && songs[i][SongRow::kKind] != SongRow::kPackagedKind)
            return static_cast<int>(i);
    return -1;
}

ChooseSongScene* chooser() { return dynamic_cast<ChooseSongScene*>(serversteps::runningLayer()); }

// Whether the chooser shows its dialog of `kind`.
bool dialogIs(int kind) {
    ChooseSongScene* screen = chooser();
    return screen && screen->getDialog() && screen->getDialog()->getKind() == kind;
}

// Waits for the chooser's dialog of `kind`.
bool dialogShows(int kind) {
    return runUntil([kind] { return dialogIs(kind); });
}

// Taps the chooser's dialog's first or second button.
void answerDialog(bool first) {
    MyDialog* dialog = chooser()->getDialog();
    DropSprite* button = first ? dialog->getFirstButton() : dialog->getSecondButton();
    if (button) tapNode(*button);
}

bool drawAll(ShotStage& stage, std::unique_ptr<testsupport::HoldingProxy>& proxy) {
    if (!prepareServer()) return false;
    const int song = firstServerSong(MyHttpUtils::songDatas);
    if (song < 0) return false;
    proxy->holdAnswer(MyHttpUtils::songDatas[static_cast<std::size_t>(song)][SongRow::kMusicFile], kHeldBytes);

    GameApp::ChangeScene(SceneId::kChooseSong, MyHttpUtils::songDatas);
    if (!runUntil([] { return chooser() && chooser()->getSongList(); })) return false;
    chooser()->getSongList()->centreOn(song);
    settle(10);
    ShotStage::tap(kCentredSong);
    if (!dialogShows(ChooseSongScene::kDownloadKind)) return false;
    answerDialog(true);
    // While the transfer is held, frames run without waiting for the downloads (it would
    // not settle); each step below takes a fixed number of them.
    if (!proxy->waitForHold()) return false;
    ShotStage::frames(20);  // the indicator shows the bytes so far

    chooser()->keyBackClicked();
    if (!dialogIs(ChooseSongScene::kStopKind)) return false;
    ShotStage::frames(20);  // the dialog's buttons have dropped in
    bool saved = stage.save("download-stop.png");

    // Restart: the new transfer waits for the held one's end, which the proxy's end brings
    // together with the network's.
    answerDialog(false);
    for (int frame = 0; frame < kRestartFrames && NetDatas::cancleFlag.load() != NetDatas::kRestarting; ++frame)
        ShotStage::frames(1);
    if (NetDatas::cancleFlag.load() != NetDatas::kRestarting) return false;
    proxy.reset();
    if (!dialogShows(ChooseSongScene::kRetryKind)) return false;
    settle(20);
    saved = stage.save("download-retry.png") && saved;
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vonaro-download-shots OUT_DIR SERVER_URL\n");
        return 2;
    }
    bool saved = false;
    {
        const serversteps::RunFolder folder("vonaro-download-shots");
        if (!folder.ready()) return 1;
        auto proxy = std::make_unique<testsupport::HoldingProxy>(argv[2]);
        engine::Settings::instance().setServerBase(proxy->base());
        ShotStage stage(argv[1]);
        saved = stage.ready() && drawAll(stage, proxy);
        if (proxy) proxy->release();
        SongDownloader::waitUntilIdle(serversteps::kGuard);
    }
    if (!saved) std::fprintf(stderr, "vonaro-download-shots: a step failed against %s\n", argv[2]);
    return saved ? 0 : 1;
}

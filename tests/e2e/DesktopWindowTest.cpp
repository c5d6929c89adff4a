// The desktop host under a virtual X display: its window shows the launch screen, drawn by
// the accelerated target like the headless software target draws it, letterboxed in a
// window wider than the design area; mouse and keys sent by xdotool reach the game as
// touches at the right design points and as the Back key; a resized window letterboxes
// anew and maps touches through its new viewport; losing the focus to another window
// and getting it back reach it as background and foreground; the keys held at the cursor
// are touches of their own; full screen, under a window manager, letterboxes the game on the
// whole screen and keeps touches on their design points, and the window has its icon.
// A game played in the window replays in the headless host to the same result; against a game
// server, its grade is its player's and is verified by its replay.
// Against a server that drips its answer, the window keeps drawing and takes Back while the
// start-up request hangs.
// Skipped where xvfb-run (or, for input, xdotool; for full screen, openbox) is missing.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameServerFixture.h"
#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "app/GameHost.h"
#include "engine/graphics/Image.h"
#include "replay/Replay.h"
#include "replay/ReplayStore.h"
#include "replay/ReplayText.h"
#include "support/EmulatedCommand.h"
#include "support/HostileServer.h"
#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

namespace {

const std::string kDesktopBinary = VONARO_BINARY_DIR "/hosts/desktop/vonaro";
constexpr int kWindowWidth = 1000;  // 100 pixels of border left and right of the 800 × 480 design area
constexpr int kWindowHeight = 480;
constexpr int kBorder = 100;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

bool installed(const char* tool) { return std::system(("command -v " + std::string(tool) + " > /dev/null 2>&1").c_str()) == 0; }

// Runs `script` (sh) under xvfb-run with a 1280 × 720 screen; true when it exits with 0.
// xvfb-run -a looks for a free display number upward from its start, and two runs starting
// together from the same number can both pick it; each test process starts from its own.
// The window system's libraries (D-Bus, the GL driver) keep allocations past exit, so a
// sanitizer build checks the window host for errors but not for leaks.
bool runUnderXvfb(const std::string& script, const std::string& log) {
    const std::string firstDisplay = std::to_string(100 + ::getpid() % 20000);
    const std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" timeout -k 5 280 xvfb-run -a -n " +
                                firstDisplay + " -s '-screen 0 1280x720x24' sh " + quoted(script) + " > " +
                                quoted(log) + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The start of every input script: `wait_for TEXT FILE` returns as soon as a line holding
// TEXT is in FILE (what a host has printed; tail follows the file by name as the host writes
// it, so the file may not exist yet when the wait begins: the background job opens it) and
// fails the script when none comes within 200 s; hosts started in the background are stopped
// when the script ends.
constexpr const char* kScriptPrelude =
    "wait_for() {\n"
    "  timeout 200 tail -n +1 -F \"$2\" 2> /dev/null | grep -qF -m1 -- \"$1\" ||\n"
    "    { echo \"no line '$1' in $2\"; exit 1; }\n"
    "}\n"
    "hosts=''\n"
    "trap 'kill $hosts 2> /dev/null' EXIT\n";

// Starts a window manager (full screen needs one) and waits for the line its start-up
// command prints once it manages the screen.
constexpr const char* kStartWindowManager =
    "wm_log=$(mktemp)\n"
    "openbox --startup 'echo window manager ready' > \"$wm_log\" 2>&1 &\n"
    "hosts=\"$hosts $!\"\n"
    "wait_for 'window manager ready' \"$wm_log\"\n";

// A test of the window's frame steps as the display paces them skips under a cross build's
// emulator, whose window frames take several display frames each.
constexpr const char* kPacedByTheWallClock =
    "the window's frame steps follow the wall clock, and under the emulator each frame takes several "
    "display frames";

// A host's line saying its window shows the game and takes input.
constexpr const char* kReady = "vonaro: ready:";

// The desktop host in a 1000 × 480 window with its folders in `folder`.
std::string windowCommand(const TempFolder& folder) {
    return testsupport::shellCommandFor(kDesktopBinary) + " --audio null --cache-dir " + quoted(folder / "cache") + " --data-dir " +
           quoted(folder / "data") + " --size " + std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight);
}

// The desktop host started in the background with input lines and `flags`, printing to `log`;
// once it is ready, the shell variable `variable` holds its window (a shown one other than
// `otherWindow`).
std::string startWindow(const TempFolder& folder, const std::string& log, const std::string& variable,
                        const std::string& otherWindow = "", const std::string& flags = "") {
    return windowCommand(folder) + flags + " --log-input 2> " + quoted(log) + " &\n" + "hosts=\"$hosts $!\"\n" +
           "wait_for '" + kReady + "' " + quoted(log) + "\n" + variable +
           "=$(xdotool search --onlyvisible --name '^Vonaro$' | grep -vxF \"" + otherWindow + "\" | head -1)\n";
}

const uint8_t* pixel(const engine::Image& image, int x, int y) {
    return image.pixels().data() + (size_t(y) * image.width() + x) * 4;
}

// A port on 127.0.0.1 that refuses every connection while the object lives: bound, so no
// other program takes it, but never listening.
class RefusingPort {
public:
    RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (socket_ >= 0) ::close(socket_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int socket_;
    int port_ = 0;
};

// Both hosts draw the launch screen at 2 s of game time against a server that refuses: the
// probe has failed and its retry dialog shows over the main menu, whose drawer has slid out.
// The window's picture waits for the probe's answer however long the machine takes for it,
// as the headless host's frames do, so a busy machine delays the picture but cannot change it.
TEST(DesktopWindowTest, WindowShowsTheLaunchScreenLikeTheHeadlessHost) {
    if (!installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder folder;
    const RefusingPort server;
    ASSERT_NE(server.port(), 0);
    const std::string windowShot = folder / "window.png", headlessShot = folder / "headless.png";
    const std::string log = folder / "window.log", hostLog = folder / "host.log", script = folder / "window.sh";
    std::ofstream(script) << kScriptPrelude << windowCommand(folder) << " --server " << server.url()
                          << " --screenshot 2:" << quoted(windowShot) << " 2> " << quoted(hostLog) << " &\n"
                          << "hosts=\"$hosts $!\"\n"
                          << "wait_for 'saved " << windowShot << "' " << quoted(hostLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    ASSERT_TRUE(ran) << readText(log) << readText(hostLog);

    const e2e::HostRun headless = e2e::runHeadless({"--audio", "null", "--server", server.url(), "--cache-dir",
                                                    folder / "cache", "--data-dir", folder / "data", "--seconds",
                                                    "2.1", "--screenshot", "2:" + headlessShot});
    ASSERT_EQ(headless.exitCode, 0) << headless.transcript();

    engine::Image window, reference;
    ASSERT_TRUE(window.initWithFile(windowShot, engine::ImageFormat::Png)) << readText(hostLog);
    ASSERT_TRUE(reference.initWithFile(headlessShot, engine::ImageFormat::Png));
    ASSERT_EQ(window.width(), kWindowWidth);
    ASSERT_EQ(window.height(), kWindowHeight);
    for (int y = 0; y < kWindowHeight; y += 40) {
        EXPECT_EQ(pixel(window, kBorder / 2, y)[0] + pixel(window, kBorder / 2, y)[1], 0) << "left border, row " << y;
        EXPECT_EQ(pixel(window, kWindowWidth - kBorder / 2, y)[2], 0) << "right border, row " << y;
    }
    // The design area matches the software rendering of the same screen, up to filtering
    // and the few animated pixels: a picture upside down or misplaced differs far more.
    long difference = 0, lit = 0, samples = 0;
    for (int y = 0; y < kWindowHeight; y += 2)
        for (int x = 0; x < 800; x += 2, ++samples) {
            const uint8_t* a = pixel(window, x + kBorder, y);
            const uint8_t* b = pixel(reference, x, y);
            for (int c = 0; c < 3; ++c) difference += std::abs(a[c] - b[c]);
            lit += a[0] + a[1] + a[2] > 30;
        }
    EXPECT_GT(lit, samples * 9 / 10) << "the launch screen is not drawn";
    EXPECT_LT(double(difference) / (samples * 3), 8.0);
}

TEST(DesktopWindowTest, MouseAndKeysReachTheGameAsTouchesAndBack) {
    if (!installed("xvfb-run") || !installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempFolder folder;
    const std::string log = folder / "input.log", hostLog = folder / "host.log", script = folder / "input.sh";
    // Window pixel (600, 240) is design point (500, 240): 100 pixels of border on the left.
    // The move to (700, 100) comes before the Back key, so once the Back key has arrived the
    // move has been seen too.
    std::ofstream(script) << kScriptPrelude << startWindow(folder, hostLog, "win")
                          << "xdotool windowfocus --sync \"$win\"\n"
                          << "xdotool mousemove --window \"$win\" 600 240 mousedown 1\n"
                          << "xdotool mousemove --window \"$win\" 650 260 mouseup 1\n"
                          << "wait_for 'touch ended' " << quoted(hostLog) << "\n"
                          << "xdotool mousemove --window \"$win\" 700 100\n"
                          << "xdotool key --window \"$win\" Escape\n"
                          << "wait_for 'back key' " << quoted(hostLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    const std::string lines = readText(hostLog);
    ASSERT_TRUE(ran) << readText(log) << lines;
    for (const char* expected : {"touch began 0 at 600,240 (design 500.0,240.0)",
                                 "touch moved 0 at 650,260 (design 550.0,220.0)",
                                 "touch ended 0 at 650,260 (design 550.0,220.0)", "back key"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\n" << lines;
    EXPECT_EQ(lines.find("at 700,100"), std::string::npos) << "a move without a pressed button is no touch";
}

TEST(DesktopWindowTest, ResizedWindowLetterboxesAndMapsTouchesAnew) {
    if (!installed("xvfb-run") || !installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempFolder folder;
    const std::string log = folder / "resize.log", hostLog = folder / "host.log", script = folder / "resize.sh";
    const std::string shot = folder / "vonaro-1.png";
    // From 1000 × 480 to 800 × 600: 60 pixels of border above and below, none at the sides.
    // F12 saves the window into the working folder once the new size has reached the game.
    std::ofstream(script) << kScriptPrelude << "cd " << quoted(folder.path()) << "\n"
                          << startWindow(folder, hostLog, "win")
                          << "xdotool windowsize --sync \"$win\" 800 600\n"
                          << "wait_for 'window size 800x600' " << quoted(hostLog) << "\n"
                          << "xdotool mousemove --window \"$win\" 400 90 click 1\n"
                          << "wait_for 'touch ended' " << quoted(hostLog) << "\n"
                          << "xdotool key --window \"$win\" F12\n"
                          << "wait_for 'saved vonaro-1.png' " << quoted(hostLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    ASSERT_TRUE(ran) << readText(log) << readText(hostLog);
    EXPECT_NE(readText(hostLog).find("touch began 0 at 400,90 (design 400.0,450.0)"), std::string::npos)
        << readText(hostLog);
    engine::Image image;
    ASSERT_TRUE(image.initWithFile(shot, engine::ImageFormat::Png)) << readText(hostLog);
    ASSERT_EQ(image.width(), 800);
    ASSERT_EQ(image.height(), 600);
    long borders = 0, inside = 0;
    for (int x = 0; x < 800; x += 8) {
        for (int y : {0, 30, 59, 540, 570, 599}) borders += pixel(image, x, y)[0] + pixel(image, x, y)[1] + pixel(image, x, y)[2];
        for (int y : {61, 300, 538}) inside += pixel(image, x, y)[0] + pixel(image, x, y)[1] + pixel(image, x, y)[2] > 30;
    }
    EXPECT_EQ(borders, 0);
    EXPECT_GT(inside, 3 * 100 * 9 / 10);
}

TEST(DesktopWindowTest, FocusLossAndRegainAreBackgroundAndForeground) {
    if (!installed("xvfb-run") || !installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempFolder folder, other;
    const std::string log = folder / "focus.log", script = folder / "focus.sh";
    const std::string firstLog = folder / "first.log", secondLog = other / "second.log";
    // A second window takes the focus from the first, then the first takes it back.
    std::ofstream(script) << kScriptPrelude << startWindow(folder, firstLog, "win")
                          << "xdotool windowfocus --sync \"$win\"\n"
                          << startWindow(other, secondLog, "second", "$win")
                          << "xdotool windowfocus --sync \"$second\"\n"
                          << "wait_for 'vonaro: background' " << quoted(firstLog) << "\n"
                          << "xdotool windowfocus --sync \"$win\"\n"
                          << "wait_for 'vonaro: foreground' " << quoted(firstLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    const std::string lines = readText(firstLog);
    ASSERT_TRUE(ran) << readText(log) << lines;
    const size_t background = lines.find("vonaro: background"), foreground = lines.find("vonaro: foreground");
    ASSERT_NE(background, std::string::npos) << lines;
    ASSERT_NE(foreground, std::string::npos) << lines;
    EXPECT_LT(background, foreground);
}

}  // namespace

namespace {

TEST(DesktopWindowTest, KeysHeldAtTheCursorAreTouchesOfTheirOwn) {
    if (!installed("xvfb-run") || !installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempFolder folder;
    const std::string log = folder / "keys.log", hostLog = folder / "host.log", script = folder / "keys.sh";
    // Z goes down at (300, 240), the mouse moves with it held, X goes down at the new place
    // beside it, then both come up; the mouse button is never pressed.
    std::ofstream(script) << kScriptPrelude << startWindow(folder, hostLog, "win")
                          << "xdotool windowfocus --sync \"$win\"\n"
                          << "xdotool mousemove --window \"$win\" 300 240 keydown --window \"$win\" z\n"
                          << "xdotool mousemove --window \"$win\" 400 200 keydown --window \"$win\" x\n"
                          << "xdotool keyup --window \"$win\" z keyup --window \"$win\" x\n"
                          << "wait_for 'touch ended 2' " << quoted(hostLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    const std::string lines = readText(hostLog);
    ASSERT_TRUE(ran) << readText(log) << lines;
    size_t previous = 0;
    for (const char* expected : {"touch began 1 at 300,240 (design 200.0,240.0)",
                                 "touch moved 1 at 400,200 (design 300.0,280.0)",
                                 "touch began 2 at 400,200 (design 300.0,280.0)",
                                 "touch ended 1 at 400,200 (design 300.0,280.0)",
                                 "touch ended 2 at 400,200 (design 300.0,280.0)"}) {
        const size_t at = lines.find(expected);
        ASSERT_NE(at, std::string::npos) << expected << "\n" << lines;
        EXPECT_GT(at, previous) << expected << " in its order\n" << lines;
        previous = at;
    }
    EXPECT_EQ(lines.find("touch began 0"), std::string::npos) << "the mouse button stayed up\n" << lines;
}

TEST(DesktopWindowTest, TheRunsFullScreenAndKeysFlagsApplyAtLaunchAndAreNotKept) {
    if (!installed("xvfb-run") || !installed("xdotool") || !installed("openbox"))
        GTEST_SKIP() << "xvfb-run, xdotool or openbox is not installed";
    TempFolder folder;
    const std::string log = folder / "flags.log", hostLog = folder / "host.log", script = folder / "flags.sh";
    // Full screen from the start; A is a finger key, Z is not.
    std::ofstream(script) << kScriptPrelude << kStartWindowManager
                          << startWindow(folder, hostLog, "win", "", " --fullscreen --keys A,S")
                          << "wait_for 'window size 1280x720' " << quoted(hostLog) << "\n"
                          << "xdotool windowfocus --sync \"$win\"\n"
                          << "xdotool mousemove --window \"$win\" 600 360 keydown --window \"$win\" z"
                          << " keyup --window \"$win\" z\n"
                          << "xdotool mousemove --window \"$win\" 640 360 keydown --window \"$win\" a"
                          << " keyup --window \"$win\" a\n"
                          << "wait_for 'touch ended 1' " << quoted(hostLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    const std::string lines = readText(hostLog);
    ASSERT_TRUE(ran) << readText(log) << lines;
    EXPECT_NE(lines.find("full screen on"), std::string::npos) << lines;
    EXPECT_NE(lines.find("touch began 1 at 640,360"), std::string::npos) << "A touches\n" << lines;
    EXPECT_EQ(lines.find("at 600,360"), std::string::npos) << "Z does not\n" << lines;

    // The next run, with the same data folder and no flags, opens in a window.
    const std::string again = folder / "again.log", againScript = folder / "again.sh";
    std::ofstream(againScript) << kScriptPrelude << kStartWindowManager << windowCommand(folder)
                               << " --log-input --seconds 1 2> " << quoted(again) << "\n";
    ASSERT_TRUE(runUnderXvfb(againScript, log)) << readText(log);
    const std::string againLines = readText(again);
    EXPECT_NE(againLines.find(kReady), std::string::npos) << againLines;
    EXPECT_EQ(againLines.find("full screen on"), std::string::npos) << "the flag was this run's only\n" << againLines;
}

TEST(DesktopWindowTest, FullScreenLetterboxesAndKeepsTouchesOnTheirDesignPoints) {
    if (!installed("xvfb-run") || !installed("xdotool") || !installed("openbox"))
        GTEST_SKIP() << "xvfb-run, xdotool or openbox is not installed";
    TempFolder folder;
    const std::string log = folder / "full.log", hostLog = folder / "host.log", script = folder / "full.sh";
    const std::string icon = folder / "icon.txt", shot = folder / "vonaro-1.png";
    // A 1000 x 480 window on the 1280 x 720 screen. F11: the game is scaled by 1.5 into
    // 1200 x 720 with 40 pixels of border left and right, so screen pixel (190, 72) is design
    // point (100, 432); Alt+Enter: the 1000 x 480 window again, where (200, 48) is that point.
    std::ofstream(script) << kScriptPrelude << kStartWindowManager << "cd " << quoted(folder.path()) << "\n"
                          << startWindow(folder, hostLog, "win")
                          << "xprop -id \"$win\" -len 8 _NET_WM_ICON > " << quoted(icon) << "\n"
                          << "xdotool windowfocus --sync \"$win\"\n"
                          << "xdotool key --window \"$win\" F11\n"
                          << "wait_for 'window size 1280x720' " << quoted(hostLog) << "\n"
                          << "xdotool mousemove --window \"$win\" 190 72 click 1\n"
                          << "wait_for 'touch ended 0 at 190,72' " << quoted(hostLog) << "\n"
                          << "xdotool key --window \"$win\" F12\n"
                          << "wait_for 'saved vonaro-1.png' " << quoted(hostLog) << "\n"
                          << "xdotool key --window \"$win\" alt+Return\n"
                          << "wait_for 'window size 1000x480' " << quoted(hostLog) << "\n"
                          << "xdotool mousemove --window \"$win\" 200 48 click 1\n"
                          << "wait_for 'touch ended 0 at 200,48' " << quoted(hostLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    const std::string lines = readText(hostLog);
    ASSERT_TRUE(ran) << readText(log) << lines;
    for (const char* expected : {"full screen on", "touch began 0 at 190,72 (design 100.0,432.0)", "full screen off",
                                 "touch began 0 at 200,48 (design 100.0,432.0)"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\n" << lines;
    EXPECT_NE(readText(icon).find("Icon (256 x 256)"), std::string::npos) << "the window's icon: " << readText(icon);

    engine::Image image;
    ASSERT_TRUE(image.initWithFile(shot, engine::ImageFormat::Png)) << lines;
    ASSERT_EQ(image.width(), 1280);
    ASSERT_EQ(image.height(), 720);
    long borders = 0, inside = 0, samples = 0;
    for (int y = 0; y < 720; y += 16, ++samples) {
        for (int x : {0, 20, 39, 1240, 1260, 1279}) borders += pixel(image, x, y)[0] + pixel(image, x, y)[1] + pixel(image, x, y)[2];
        for (int x : {41, 640, 1238}) inside += pixel(image, x, y)[0] + pixel(image, x, y)[1] + pixel(image, x, y)[2] > 30;
    }
    EXPECT_EQ(borders, 0) << "black bars left and right";
    EXPECT_GT(inside, samples * 3 * 9 / 10) << "the game fills the screen's height";
}

}  // namespace

namespace {

// A game recorded by the headless host plays in the window; a file that is no replay is
// refused with its reason before any frame.
TEST(DesktopWindowTest, AReplayPlaysInTheWindowAndABrokenOneIsRefused) {
    if (!installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder folder;
    const e2e::HostRun played = e2e::runHeadless({"--audio", "null", "--cache-dir", folder / "cache", "--data-dir",
                                                  folder / "recorded/", "--play", "night_train.dat", "--autoplay",
                                                  "--no-render"});
    ASSERT_EQ(played.exitCode, 0) << played.transcript();
    const std::string replay = std::filesystem::directory_iterator(folder / "recorded/replays")->path().string();
    const std::string broken = folder / "broken.replay", shot = folder / "replay.png";
    std::ofstream(broken) << "not a replay";
    const std::string log = folder / "replay.log", hostLog = folder / "host.log", script = folder / "replay.sh";
    // The picture at 4 s of the replay's game time, however long the machine takes to get there.
    std::ofstream(script) << kScriptPrelude << windowCommand(folder) << " --replay " << quoted(replay)
                          << " --screenshot 4:" << quoted(shot) << " 2> " << quoted(hostLog) << " &\n"
                          << "hosts=\"$hosts $!\"\n"
                          << "wait_for 'saved " << shot << "' " << quoted(hostLog) << "\n"
                          << "! " << windowCommand(folder) << " --replay " << quoted(broken) << "\n";
    ASSERT_TRUE(runUnderXvfb(script, log)) << readText(log) << readText(hostLog);
    EXPECT_NE(readText(log).find("refused"), std::string::npos) << readText(log);
    engine::Image image;
    ASSERT_TRUE(image.initWithFile(shot, engine::ImageFormat::Png)) << readText(hostLog);
    EXPECT_EQ(image.width(), kWindowWidth);
}

}  // namespace

namespace {

// The first "result:" line of `text`, or an empty text.
std::string firstResultLine(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("result:", 0) == 0) return line;
    return "";
}

// A game played in the window, with its frames of real elapsed time and a few clicks on the
// play area, until the untouched song's health runs out: the replay it saved, its steps whole
// ticks, runs again in the headless host's fixed loop to the same result line the window printed.
TEST(DesktopWindowTest, AGamePlayedInTheWindowReplaysToTheSameResult) {
    if (!installed("xvfb-run") || !installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    if (testsupport::underEmulator()) GTEST_SKIP() << kPacedByTheWallClock;
    TempFolder folder;
    const std::string log = folder / "play.log", hostLog = folder / "host.log", resultLog = folder / "result.log";
    const std::string script = folder / "play.sh";
    std::ofstream(script) << kScriptPrelude << windowCommand(folder) << " --play night_train.dat --log-input > "
                          << quoted(resultLog) << " 2> " << quoted(hostLog) << " &\n"
                          << "hosts=\"$hosts $!\"\n"
                          << "wait_for '" << kReady << "' " << quoted(hostLog) << "\n"
                          << "win=$(xdotool search --onlyvisible --name '^Vonaro$' | head -1)\n"
                          << "xdotool mousemove --window \"$win\" 500 240 click 1\n"
                          << "wait_for 'touch ended 0 at 500,240' " << quoted(hostLog) << "\n"
                          << "xdotool mousemove --window \"$win\" 300 300 click 1\n"
                          << "wait_for 'touch ended 0 at 300,300' " << quoted(hostLog) << "\n"
                          << "xdotool mousemove --window \"$win\" 700 200 click 1\n"
                          << "wait_for 'touch ended 0 at 700,200' " << quoted(hostLog) << "\n"
                          << "wait_for 'result:' " << quoted(resultLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    const std::string played = firstResultLine(readText(resultLog));
    ASSERT_TRUE(ran) << readText(log) << readText(hostLog);
    EXPECT_NE(played.find("win=0"), std::string::npos) << played;

    std::error_code error;
    std::vector<std::string> replays;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "data/replays", error))
        replays.push_back(entry.path().string());
    ASSERT_EQ(replays.size(), 1u) << readText(hostLog);
    std::string decodeError;
    const auto replay = Replay::decode(readText(replays[0]), decodeError);
    ASSERT_TRUE(replay) << decodeError;
    EXPECT_FALSE(replay->touches.empty()) << "the clicks were recorded";
    ASSERT_FALSE(replay->frames.empty());
    EXPECT_EQ(replay->subStepTicks * 1.0 / Replay::kStepTicksPerSecond, GameHost::kSubStepSeconds);
    EXPECT_TRUE(std::all_of(replay->frames.begin(), replay->frames.end(), [](float step) {
        return static_cast<double>(step) == GameHost::kSubStepSeconds;
    })) << "the window runs the game in sub-steps of whole ticks, each recorded as a step";
    EXPECT_TRUE(std::any_of(replay->touches.begin(), replay->touches.end(),
                            [](const ReplayTouch& touch) { return touch.timeTicks > 0; }))
        << "the clicks keep their own times";
    EXPECT_LT(readText(replays[0]).size(), replay->frames.size()) << "the steps cost less than a byte a frame";

    const e2e::HostRun watched = e2e::runHeadless({"--audio", "null", "--cache-dir", folder / "cache", "--data-dir",
                                                   folder / "watch", "--replay", replays[0], "--no-render"});
    EXPECT_EQ(watched.exitCode, 0) << watched.transcript();
    EXPECT_EQ(watched.resultLine(), played) << watched.transcript();
}

// The window against a game server: --play first lets the main menu register the window's
// player, so the game's grade (sent when its result shows) is that player's, and the server
// takes it only once the replay sent with it, in the window's own frame steps, gives the same
// result; the replay it keeps is the one the window saved, and it plays in the headless host
// to the line the window printed.
class DesktopServerTest : public GameServerFixture {};

TEST_F(DesktopServerTest, AWindowGameIsItsPlayersGradeVerifiedByItsReplay) {
    if (!installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder folder;
    const std::string log = folder / "play.log", hostLog = folder / "host.log", resultLog = folder / "result.log";
    const std::string script = folder / "play.sh";
    // The grade's answer (request 20) is the host's last transfer: the script ends on it.
    std::ofstream(script) << kScriptPrelude << windowCommand(folder) << " --server " << quoted(server->base())
                          << " --play night_train.dat --verbose > " << quoted(resultLog) << " 2> " << quoted(hostLog)
                          << " &\n"
                          << "hosts=\"$hosts $!\"\n"
                          << "wait_for 'result:' " << quoted(resultLog) << "\n"
                          << "wait_for '(request 20)' " << quoted(hostLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    const std::string played = firstResultLine(readText(resultLog));
    ASSERT_TRUE(ran) << readText(log) << readText(hostLog);

    MyHttpUtils::totalDatas.clear();
    RequestCatalog::prepareTotalRank();
    ASSERT_TRUE(send());
    ASSERT_EQ(MyHttpUtils::totalDatas.size(), 1u) << "the window's player has the game\n" << readText(hostLog);
    const std::string uid = MyHttpUtils::totalDatas[0][0];
    std::string songId;
    for (const e2e::PackagedSong& song : e2e::packagedSongs())
        if (song.dataFile == "night_train.dat") songId = song.fields.at(0);
    MyHttpUtils::bestReplayDatas.clear();
    RequestCatalog::prepareBestReplay(uid, songId);
    ASSERT_TRUE(send());
    ASSERT_FALSE(MyHttpUtils::bestReplayDatas.empty()) << "the server kept the game's replay";
    const auto served = ReplayText::decode(MyHttpUtils::bestReplayDatas[0].at(1));
    ASSERT_TRUE(served);
    const auto saved = std::filesystem::directory_iterator(folder / "data/" + ReplayStore::kFolder)->path().string();
    EXPECT_EQ(*served, readText(saved));

    const e2e::HostRun watched = e2e::runHeadless({"--audio", "null", "--cache-dir", folder / "cache", "--data-dir",
                                                   folder / "watch", "--replay", saved, "--no-render"});
    EXPECT_EQ(watched.exitCode, 0) << watched.transcript();
    EXPECT_EQ(watched.resultLine(), played) << watched.transcript();
}

// A whole song in the window with sound through SDL's disk audio driver (which plays in real
// time into a file) and a 1 s stall of the window's thread at 20 s: at every dump, before the
// stall, right after it and at the song's end, the song's time is the music clock the game
// follows (less the offset) within 2 ms, and the music file's position runs ahead of it by
// no more than what is queued for the device.
TEST(DesktopWindowTest, AStalledWindowStaysOnTheMusicToTheSongsEnd) {
    if (!installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder folder;
    const std::string log = folder / "play.log", hostLog = folder / "host.log", resultLog = folder / "result.log";
    const std::string script = folder / "play.sh";
    const double dumpTimes[] = {15, 21, 40, 70};
    std::string dumps;
    for (double t : dumpTimes)
        dumps += " --dump " + std::to_string(t) + ":" + quoted(folder / (std::to_string(static_cast<int>(t)) + ".json"));
    std::ofstream(script) << kScriptPrelude << "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" << quoted(folder / "audio.raw")
                          << " " << windowCommand(folder) << " --audio sdl --play night_train.dat --autoplay --stall 20:1"
                          << dumps << " --seconds 72 > " << quoted(resultLog) << " 2> " << quoted(hostLog) << "\n";
    const bool ran = runUnderXvfb(script, log);
    ASSERT_TRUE(ran) << readText(log) << readText(hostLog);
    EXPECT_NE(readText(hostLog).find("stalling the window for 1.0"), std::string::npos) << readText(hostLog);
    double lastSong = 0;
    for (double t : dumpTimes) {
        SCOPED_TRACE(t);
        const auto dump = nlohmann::json::parse(readText(folder / (std::to_string(static_cast<int>(t)) + ".json")), nullptr, false);
        ASSERT_TRUE(dump.is_object() && dump["play"].is_object()) << readText(hostLog);
        const auto& play = dump["play"];
        ASSERT_TRUE(play["locked"].get<bool>()) << play.dump();
        ASSERT_TRUE(play["musicClock"].is_number() && play["musicPosition"].is_number()) << play.dump();
        const double song = play["songTime"].get<double>(), clock = play["musicClock"].get<double>();
        const double position = play["musicPosition"].get<double>(), offset = play["offsetMs"].get<double>() / 1000;
        EXPECT_NEAR(song, clock - offset, 0.002) << play.dump();
        EXPECT_GE(position - clock, -0.002) << play.dump();
        EXPECT_LT(position - clock, 0.1) << play.dump();
        // Under a cross build's emulator the disk driver's real-time clock falls behind the
        // window's, so there the song need only go on from one dump to the next.
        if (testsupport::underEmulator())
            EXPECT_GT(song, lastSong) << "the song goes on: " << play.dump();
        else
            EXPECT_GT(song, t - 10) << "the song goes on with the window's time: " << play.dump();
        lastSong = song;
    }
}

}  // namespace

// The start-up request to a server that drips one byte a second hangs for the whole run (its
// deadline is set far away): the window goes on drawing frames, and Back on the main menu
// quits the game meanwhile (the hanging transfer is aborted, the window closes). The frame
// lines give the figures of the notes ("window against a drip").
TEST(DesktopWindowTest, AgainstADrippingServerTheWindowKeepsDrawingAndBackWorks) {
    if (!installed("xvfb-run") || !installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempFolder folder;
    testsupport::HostileServer drip(testsupport::HostileMode::Drip);
    const std::string log = folder / "input.log", hostLog = folder / "host.log", script = folder / "input.sh";
    constexpr int kFramesBeforeBack = 120;
    std::ofstream(script) << kScriptPrelude << "VONARO_HTTP_DEADLINE=600 " << windowCommand(folder) << " --server "
                          << quoted(drip.base()) << " --verbose --log-input --log-frames 2> " << quoted(hostLog)
                          << " &\n"
                          << "host=$!\n"
                          << "hosts=\"$hosts $host\"\n"
                          << "wait_for '" << kReady << "' " << quoted(hostLog) << "\n"
                          << "wait_for 'frame " << kFramesBeforeBack << ":' " << quoted(hostLog) << "\n"
                          << "win=$(xdotool search --onlyvisible --name '^Vonaro$' | head -1)\n"
                          << "xdotool windowfocus --sync \"$win\"\n"
                          << "xdotool key --window \"$win\" Escape\n"
                          << "wait_for 'the player quits' " << quoted(hostLog) << "\n"
                          << "wait \"$host\"\n";
    const bool ran = runUnderXvfb(script, log);
    const std::string lines = readText(hostLog);
    ASSERT_TRUE(ran) << readText(log) << lines;
    EXPECT_GE(drip.requestCount(), 1) << "the start-up request never reached the server";
    EXPECT_GT(drip.bodyBytesSent(), 0);
    EXPECT_EQ(lines.find("response code:"), std::string::npos) << "the request ended: it did not hang";
    EXPECT_NE(lines.find("back key"), std::string::npos);
    EXPECT_NE(lines.find("the player quits"), std::string::npos);

    // Frame work and intervals after the window was ready, for the notes.
    std::istringstream in(lines);
    std::string line;
    std::vector<double> work;
    std::vector<double> intervals;
    bool ready = false;
    while (std::getline(in, line)) {
        ready = ready || line.find(kReady) != std::string::npos;
        const std::size_t colon = line.find(": frame ");
        const std::size_t at = line.find(" ms of work, ");
        if (!ready || colon == std::string::npos || at == std::string::npos) continue;
        work.push_back(std::stod(line.substr(line.find(':', colon + 8) + 1)));
        intervals.push_back(std::stod(line.substr(at + 13)));
    }
    ASSERT_GE(intervals.size(), static_cast<std::size_t>(kFramesBeforeBack) / 2);
    for (auto* figures : {&work, &intervals}) {
        std::sort(figures->begin(), figures->end());
        std::printf("hostile-server figure: window | 1 byte a second | %zu frames while the request hung | %s: "
                    "median %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
                    figures->size(), figures == &work ? "work per frame" : "between frames",
                    (*figures)[figures->size() / 2], (*figures)[figures->size() * 99 / 100], figures->back());
    }
}

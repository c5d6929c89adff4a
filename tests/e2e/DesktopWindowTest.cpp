// The desktop host under a virtual X display: its window shows the launch screen, drawn by
// the accelerated target like the headless software target draws it, letterboxed in a
// window wider than the design area; mouse and keys sent by xdotool reach the game as
// touches at the right design points and as the Back key; a resized window letterboxes
// anew and maps touches through its new viewport; losing the focus to another window
// and getting it back reach it as background and foreground. Skipped where xvfb-run (or, for
// input, xdotool) is missing.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "HeadlessProcess.h"
#include "support/TempFolder.h"
#include "engine/render/Image.h"

namespace {

const std::string kDesktopBinary = VONARO_BINARY_DIR "/hosts/desktop/vonaro";
constexpr int kWindowWidth = 1000;  // 100 pixels of border left and right of the 800 × 480 design area
constexpr int kWindowHeight = 480;
constexpr int kBorder = 100;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

bool installed(const char* tool) { return std::system(("command -v " + std::string(tool) + " > /dev/null 2>&1").c_str()) == 0; }

// Runs `script` (sh) under xvfb-run with a 1280 × 720 screen; true when it exits with 0.
// The window system's libraries (D-Bus, the GL driver) keep allocations past exit, so a
// sanitizer build checks the window host for errors but not for leaks.
bool runUnderXvfb(const std::string& script, const std::string& log) {
    const std::string command = "ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" timeout -k 5 120 xvfb-run -a "
                                "-s '-screen 0 1280x720x24' sh " + quoted(script) + " > " + quoted(log) + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The desktop host in a 1000 × 480 window with its folders in `folder`.
std::string windowCommand(const TempFolder& folder) {
    return quoted(kDesktopBinary) + " --audio null --cache-dir " + quoted(folder / "cache") + " --data-dir " +
           quoted(folder / "data") + " --size " + std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight);
}

const uint8_t* pixel(const engine::Image& image, int x, int y) {
    return image.pixels().data() + (size_t(y) * image.width() + x) * 4;
}

TEST(DesktopWindowTest, WindowShowsTheLaunchScreenLikeTheHeadlessHost) {
    if (!installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder folder;
    const std::string windowShot = folder / "window.png", headlessShot = folder / "headless.png";
    const std::string log = folder / "window.log", script = folder / "window.sh";
    std::ofstream(script) << windowCommand(folder) << " --seconds 3 --screenshot 2:" << quoted(windowShot) << "\n";
    ASSERT_TRUE(runUnderXvfb(script, log)) << readText(log);

    const e2e::HostRun headless = e2e::runHeadless({"--audio", "null", "--cache-dir", folder / "cache", "--data-dir",
                                                    folder / "data", "--seconds", "2.1", "--screenshot",
                                                    "2:" + headlessShot});
    ASSERT_EQ(headless.exitCode, 0) << headless.transcript();

    engine::Image window, reference;
    ASSERT_TRUE(window.initWithFile(windowShot, engine::ImageFormat::Png)) << readText(log);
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
    const std::string log = folder / "input.log", script = folder / "input.sh";
    // Window pixel (600, 240) is design point (500, 240): 100 pixels of border on the left.
    std::ofstream(script) << windowCommand(folder) << " --seconds 20 --log-input &\n"
                          << "pid=$!\n"
                          << "win=$(xdotool search --sync --name '^Vonaro$' | head -1)\n"
                          << "xdotool windowfocus --sync \"$win\"\n"
                          << "xdotool mousemove --window \"$win\" 600 240 mousedown 1\n"
                          << "xdotool mousemove --window \"$win\" 650 260 mouseup 1\n"
                          << "xdotool mousemove --window \"$win\" 700 100\n"
                          << "xdotool key --window \"$win\" Escape\n"
                          << "sleep 1; kill $pid 2> /dev/null; wait $pid; exit 0\n";
    ASSERT_TRUE(runUnderXvfb(script, log)) << readText(log);
    const std::string lines = readText(log);
    for (const char* expected : {"touch began 0 at 600,240 (design 500.0,240.0)",
                                 "touch moved 0 at 650,260 (design 550.0,220.0)",
                                 "touch ended 0 at 650,260 (design 550.0,220.0)", "back key"})
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\n" << lines;
    EXPECT_EQ(lines.find("at 700,100"), std::string::npos) << "a move without a pressed button is no touch";
}

TEST(DesktopWindowTest, ResizedWindowLetterboxesAndMapsTouchesAnew) {
    if (!installed("xvfb-run") || !installed("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempFolder folder;
    const std::string log = folder / "resize.log", script = folder / "resize.sh", shot = folder / "resized.png";
    // From 1000 × 480 to 800 × 600: 60 pixels of border above and below, none at the sides.
    std::ofstream(script) << windowCommand(folder) << " --seconds 3 --screenshot 2.5:" << quoted(shot)
                          << " --log-input &\n"
                          << "pid=$!\n"
                          << "a=$(xdotool search --sync --name '^Vonaro$' | head -1)\n"
                          << "xdotool windowsize --sync \"$a\" 800 600; sleep 0.5\n"
                          << "xdotool mousemove --window \"$a\" 400 90 click 1\n"
                          << "wait $pid\n";
    ASSERT_TRUE(runUnderXvfb(script, log)) << readText(log);
    EXPECT_NE(readText(log).find("touch began 0 at 400,90 (design 400.0,450.0)"), std::string::npos) << readText(log);
    engine::Image image;
    ASSERT_TRUE(image.initWithFile(shot, engine::ImageFormat::Png)) << readText(log);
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
    // A second window takes the focus from the first, then the first takes it back.
    std::ofstream(script) << windowCommand(folder) << " --seconds 20 --log-input 2>&1 &\n"
                          << "first=$!\n"
                          << "a=$(xdotool search --sync --name '^Vonaro$' | head -1)\n"
                          << "xdotool windowfocus --sync \"$a\"; sleep 0.5\n"
                          << windowCommand(other) << " --seconds 20 > /dev/null 2>&1 &\n"
                          << "second=$!\n"
                          << "while [ \"$(xdotool search --name '^Vonaro$' | wc -l)\" -lt 2 ]; do sleep 0.1; done\n"
                          << "b=$(xdotool search --name '^Vonaro$' | grep -v \"^$a$\" | head -1)\n"
                          << "xdotool windowfocus --sync \"$b\"; sleep 0.5\n"
                          << "xdotool windowfocus --sync \"$a\"; sleep 0.5\n"
                          << "kill $first $second; wait; exit 0\n";
    ASSERT_TRUE(runUnderXvfb(script, log)) << readText(log);
    const std::string lines = readText(log);
    const size_t background = lines.find("vonaro: background"), foreground = lines.find("vonaro: foreground");
    ASSERT_NE(background, std::string::npos) << lines;
    ASSERT_NE(foreground, std::string::npos) << lines;
    EXPECT_LT(background, foreground);
}

}  // namespace

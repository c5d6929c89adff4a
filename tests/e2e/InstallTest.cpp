// The build installed into a prefix of its own (cmake --install BUILD --prefix DIR) holds
// both hosts, the server, the game's resources and the server's content, the desktop entry,
// the icon at every size and the programs' manual pages; the installed hosts take their
// resources from the prefix, and the installed game, started from another working folder,
// registers with the installed server and reaches the chooser with the song only that
// server has.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DumpFiles.h"
#include "HeadlessProcess.h"
#include "ServerProcess.h"
#include "SongFiles.h"
#include "VonaroVersion.h"
#include "engine/graphics/Image.h"
#include "support/EmulatedCommand.h"
#include "support/TempFolder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs `program` with `args` in the folder `where`, without VONARO_RESOURCES, so only the
// program itself decides where its resources are; SDL sound, when asked for, goes to SDL's
// silent driver, and the dynamic loader names every library it loads on standard error.
HostRun runIn(const std::string& where, const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> shellArgs{"-c", "cd \"$1\" && shift && exec \"$@\"", "sh", where, program};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return runProgram("/bin/sh", shellArgs,
                      {{"VONARO_RESOURCES", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}, {"LD_DEBUG", "files"}}, 280);
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        const HostRun install =
            runProgram(VONARO_CMAKE_COMMAND, {"--install", VONARO_BINARY_DIR, "--prefix", prefix_.path()}, {}, 280);
        ASSERT_EQ(install.exitCode, 0) << install.transcript();
    }
    [[nodiscard]] std::string installed(const std::string& path) const { return prefix_ / path; }

    TempFolder prefix_;
    TempFolder work_;
};

TEST_F(InstallTest, PutsEveryPartWhereTheDesktopAndTheProgramsLookForIt) {
    std::vector<std::string> files{"bin/vonaro", "bin/vonaro-headless", "lib/vonaro/libvonaro_sdl_audio.so",
                                   "share/vonaro/songs/songs.txt",
                                   "share/vonaro/icon.png", "share/icons/hicolor/256x256/apps/vonaro.png",
                                   "share/applications/vonaro.desktop"};
    if (!ServerProcess::binary().empty()) {
        files.push_back("bin/vonaro-server");
        for (const auto& song : fs::directory_iterator(VONARO_BINARY_DIR "/server/content"))
            files.push_back("share/vonaro-server/content/" + song.path().filename().string());
    }
    for (const std::string& file : files) EXPECT_TRUE(fs::is_regular_file(installed(file))) << file;
    for (const char* program : {"bin/vonaro", "bin/vonaro-headless"}) {
        EXPECT_NE(fs::status(installed(program)).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
    }

    const std::string entry = readFile(installed("share/applications/vonaro.desktop"));
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    for (const std::string& line : std::vector<std::string>{"Type=Application\n", "Name=Vonaro\n", "Icon=vonaro\n",
                                    "Exec=\"" + installed("bin/vonaro") + "\"\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line << entry;
}

// The systemd unit runs the installed server under its own user with the system read-only;
// where systemd's analyser is installed, its offline exposure score must stay low.
TEST_F(InstallTest, TheServiceUnitRunsTheInstalledServerHardened) {
    if (ServerProcess::binary().empty()) GTEST_SKIP() << "this build has no game server";
    const std::string unitPath = installed("lib/systemd/system/vonaro-server.service");
    const std::string unit = readFile(unitPath);
    for (const std::string& line : std::vector<std::string>{"ExecStart=" + installed("bin/vonaro-server") + "\n",
                                                            "DynamicUser=yes\n", "ProtectSystem=strict\n",
                                                            "PrivateTmp=yes\n", "NoNewPrivileges=yes\n"})
        EXPECT_NE(unit.find(line), std::string::npos) << line << unit;
    if (std::system("command -v systemd-analyze > /dev/null 2>&1") != 0) GTEST_SKIP() << "systemd-analyze is not installed";
    const HostRun security = runProgram("/usr/bin/env", {"systemd-analyze", "security", "--offline=yes", "--threshold=40", unitPath}, {}, 60);
    EXPECT_EQ(security.exitCode, 0) << security.transcript();
}

TEST_F(InstallTest, IconsComeAtEverySizeTheBuildMakes) {
    for (const int side : std::vector<int>{VONARO_ICON_SIDES 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        const std::string icon = installed("share/icons/hicolor/" + size + "/apps/vonaro.png");
        const auto data = engine::Image::readFile(icon);
        ASSERT_TRUE(data) << icon;
        int width = 0, height = 0;
        std::string error;
        ASSERT_TRUE(engine::Image::readInfo(data->data(), data->size(), width, height, &error)) << icon << ": " << error;
        EXPECT_EQ(width, side) << icon;
        EXPECT_EQ(height, side) << icon;
    }
}

#ifdef VONARO_MAN_PAGES
// Each page is made from the program of this build (its --version line heads the page) and
// describes an installed program: no folder of the machine that built it shows.
TEST_F(InstallTest, ManualPagesDescribeEachInstalledProgram) {
    std::vector<std::string> programs{"vonaro", "vonaro-headless"};
    if (!ServerProcess::binary().empty()) programs.push_back("vonaro-server");
    for (const std::string& program : programs) {
        const std::string page = readFile(installed("share/man/man1/" + program + ".1"));
        ASSERT_FALSE(page.empty()) << program;
        EXPECT_NE(page.find("\"" + program + " " + vonaro::kVersion + "\""), std::string::npos) << page.substr(0, 600);
        EXPECT_NE(page.find("\\-\\-help"), std::string::npos) << program << " lists its flags";
        EXPECT_EQ(page.find(VONARO_SOURCE_DIR), std::string::npos) << program << " names the source folder";
        if (const char* home = std::getenv("HOME"); home && std::string(home).size() > 1) {
            EXPECT_EQ(page.find(home), std::string::npos) << program << " names the builder's home folder";
        }
    }
}
#endif

TEST_F(InstallTest, InstalledGameRunsFromItsPrefixAgainstTheInstalledServer) {
    if (testsupport::underEmulator())
        GTEST_SKIP() << "the installed programs are started by /bin/sh with the machine's own loader (LD_DEBUG names "
                        "what it loads); a cross build's programs need the emulator, which hides that loader";
    // Both hosts name the installed resources as their default, from any working folder.
    for (const char* host : {"bin/vonaro", "bin/vonaro-headless"}) {
        const HostRun help = runIn(work_.path(), installed(host), {"--help"});
        EXPECT_EQ(help.exitCode, 0) << help.transcript();
        EXPECT_NE((help.out + help.err).find("(default " + installed("share/vonaro/") + ")"), std::string::npos)
            << host << "\n" << help.transcript();
    }
    if (ServerProcess::binary().empty()) GTEST_SKIP() << "this build has no game server";
    ServerProcess server(work_ / "server", 60, {}, installed("bin/vonaro-server"));
    ASSERT_TRUE(server.started()) << server.output();

    // The start button once the player is registered, then a look at the chooser.
    const std::string touches = work_ / "start.touches", dump = work_ / "chooser.json";
    std::ofstream(touches) << "2.5 began 0 390 200\n2.55 ended 0 390 200\n";
    const HostRun game =
        runIn(work_.path(), installed("bin/vonaro-headless"),
              {"--audio", "sdl", "--no-render", "--server", server.base(), "--cache-dir", work_ / "cache",
               "--data-dir", work_ / "data", "--touches", touches, "--seconds", "3.5", "--dump", "3.4:" + dump});
    ASSERT_EQ(game.exitCode, 0) << game.transcript();
    EXPECT_NE(game.err.find("file=" + installed("bin/../lib/vonaro/libvonaro_sdl_audio.so")), std::string::npos)
        << "the sound module loaded is the installed one\n" << game.err.substr(0, 4000);
    const nlohmann::json chooser = readDump(dump);
    EXPECT_EQ(chooser["screen"], 2) << "the chooser";
    const nlohmann::json& songs = chooser["tables"]["MyHttpUtils::songDatas"];
    ASSERT_TRUE(songs.is_array());
    bool serverSong = false;
    for (const nlohmann::json& row : songs) serverSong = serverSong || (row.size() > 11 && row[11] != "5");
    EXPECT_TRUE(serverSong) << "the installed server offers its own song: " << songs.dump();
}

}  // namespace
}  // namespace e2e

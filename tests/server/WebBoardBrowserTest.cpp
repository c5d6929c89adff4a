// The web leaderboard in a real browser (Debian's Chromium, headless) against a real server
// on both database backends: each page loads and is screenshotted at a phone's width, and
// nicknames written to break out of the markup stay text: no script of theirs runs (the
// page's title would change) and no element of theirs exists. Screenshots go to
// $VONARO_SCREENSHOT_DIR when it is set (to look at them), else to the test's own folder.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ServerFixture.h"

namespace servertest {
namespace {

const char* const kScriptName = "<script>document.title='pwned'</script>";
const char* const kAttributeName = "\"><img src=x onerror=\"document.title='pwned'\">";

std::string chromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (::access(path, X_OK) == 0) return path;
    }
    return {};
}

class WebBoardBrowserTest : public BackendServerFixture {
protected:
    // Runs headless Chromium on `url` with `mode` (--dump-dom, or --screenshot=PATH); its
    // standard output, and its exit status in `status`.
    std::string browse(const std::string& url, const std::string& mode, int& status) {
        TempFolder profile;
        std::string command = "timeout 120 " + chromium() +
                              " --headless --disable-gpu --no-first-run --disable-background-networking"
                              " --disable-component-update --disable-sync --window-size=412,915"
                              " --user-data-dir=" + profile.path();
        if (::geteuid() == 0) command += " --no-sandbox";
        command += " " + mode + " '" + url + "' 2>" + profile.path() + "err.txt";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        while (pipe != nullptr) {
            const size_t got = std::fread(buffer, 1, sizeof buffer, pipe);
            if (got == 0) break;
            out.append(buffer, got);
        }
        const int raw = pipe != nullptr ? ::pclose(pipe) : -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return out;
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_->port()) + path; }
};

TEST_P(WebBoardBrowserTest, PagesLoadAndHostileNicknamesStayText) {
    if (chromium().empty()) GTEST_SKIP() << "Chromium is not installed (Debian's chromium; scripts/setup installs it)";
    const std::string scripted = api().registerPlayer(8101, kScriptName);
    const std::string quoted = api().registerPlayer(8102, kAttributeName);
    const std::string plain = api().registerPlayer(8103, "晨跑的猫");
    ASSERT_EQ(api().saveGrade(scripted, "1", 5200, 40, 1, 0, 1, 2), 200);
    ASSERT_EQ(api().saveGrade(quoted, "1", 5200, 38, 2, 1, 1, 1), 200);
    ASSERT_EQ(api().saveGrade(plain, "3", 8800, 60, 0, 0, 0, 0), 200);
    ASSERT_EQ(api().saveGrade(plain, "1", 3100, 20, 5, 2, 2, 3), 200);

    const std::pair<std::string, std::string> pages[] = {
        {"board-today", "/board"},
        {"board-total", "/board?day=total"},
        {"player", "/players/" + plain},
        {"player-hostile", "/players/" + scripted},
        {"song", "/songs/1"},
    };
    const char* shots = std::getenv("VONARO_SCREENSHOT_DIR");
    for (const auto& [name, path] : pages) {
        int status = 0;
        const std::string dom = browse(url(path), "--dump-dom", status);
        ASSERT_EQ(status, 0) << path;
        EXPECT_NE(dom.find("<title>"), std::string::npos) << path << dom;
        EXPECT_EQ(dom.find("pwned</title>"), std::string::npos) << path << ": a nickname's script ran\n" << dom;
        EXPECT_EQ(dom.find("<img src=\"x\""), std::string::npos) << path << ": a nickname became an element\n" << dom;
        EXPECT_EQ(dom.find("<script"), std::string::npos) << path << dom;
        if (path != "/players/" + plain) {
            EXPECT_NE(dom.find("&lt;script&gt;document.title='pwned'&lt;/script&gt;"), std::string::npos)
                << path << ": the nickname is shown as text\n" << dom;
        }
        if (backend() != Backend::Sqlite) continue;
        const std::string png = (shots != nullptr ? std::string(shots) + "/" : data_.path()) + "web-" + name + ".png";
        browse(url(path), "--screenshot=" + png, status);
        EXPECT_EQ(status, 0) << path;
        std::ifstream in(png, std::ios::binary);
        std::string header(8, '\0');
        in.read(header.data(), 8);
        EXPECT_EQ(header, "\x89PNG\r\n\x1a\n") << png;
    }
    int status = 0;
    const std::string player = browse(url("/players/" + plain), "--dump-dom", status);
    EXPECT_NE(player.find("晨跑的猫"), std::string::npos) << player;
    EXPECT_NE(player.find(">8800<"), std::string::npos) << player;
    EXPECT_NE(player.find("src=\"/vonaro/avatar?id=" + plain + "\""), std::string::npos) << player;
}

INSTANTIATE_TEST_SUITE_P(Backends, WebBoardBrowserTest, allBackends(), backendName);

}  // namespace
}  // namespace servertest

// The three programs name one version, the project's as this build wrote it: each prints
// "PROGRAM VERSION" for --version and exits 0, and the version is the project version
// followed, in a git checkout, by the commit the build was made from.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessProcess.h"
#include "ServerProcess.h"
#include "VonaroVersion.h"

namespace e2e {
namespace {

struct Program {
    std::string name;
    std::string binary;
};

TEST(VersionTest, EveryProgramPrintsTheProjectsOneVersion) {
    std::vector<Program> programs{{"vonaro", desktopBinary()}, {"vonaro-headless", headlessBinary()}};
    if (!ServerProcess::binary().empty()) programs.push_back({"vonaro-server", ServerProcess::binary()});
    for (const Program& program : programs) {
        // --version answers before anything else is looked at, a display included.
        const HostRun run = runProgram(program.binary, {"--version"}, {{"DISPLAY", std::nullopt}});
        EXPECT_EQ(run.exitCode, 0) << run.transcript();
        EXPECT_EQ(run.out, program.name + " " + vonaro::kVersion + "\n") << program.name;
        EXPECT_EQ(run.err, "") << program.name;
    }
}

TEST(VersionTest, TheVersionIsTheProjectsAndACommitOfTheCheckout) {
    const std::string version = vonaro::kVersion;
    ASSERT_EQ(version.rfind(VONARO_PROJECT_VERSION, 0), 0u) << version;
    if (!std::filesystem::exists(VONARO_SOURCE_DIR "/.git")) GTEST_SKIP() << "the source tree is not a git checkout";
    // "0.1.0+g1234abc", or "0.1.0+v0.1-3-g1234abc" after a tag, "-dirty" at the end with changes.
    const size_t g = version.rfind('g');
    ASSERT_NE(g, std::string::npos) << version;
    const std::string commit = version.substr(g + 1, version.find('-', g) - g - 1);
    EXPECT_GE(commit.size(), 7u) << version;
    // The build's commit, or one before it when commits were made since the build.
    const HostRun known =
        runProgram("/usr/bin/git", {"-C", VONARO_SOURCE_DIR, "merge-base", "--is-ancestor", commit, "HEAD"});
    EXPECT_EQ(known.exitCode, 0) << version << " names no commit of the checkout\n" << known.transcript();
}

}  // namespace
}  // namespace e2e

// The headless host on the packaged songs: their timelines, whole songs played by the
// built-in player and untouched, as a user runs the binary.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace {

const std::string kBinary = std::string(VONARO_BINARY_DIR) + "/hosts/headless/vonaro-headless";
const std::string kResources = std::string(VONARO_SOURCE_DIR) + "/Resources";

struct HostRun {
    int status = -1;
    std::string out;
};

// Runs the host with the real resources, silent audio and throwaway folders.
HostRun runHost(const std::string& args) {
    const std::string temp = std::filesystem::temp_directory_path().string();
    const std::string command = kBinary + " --audio null --resources " + kResources + " --cache-dir " + temp +
                                " --data-dir " + temp + " " + args + " 2>/dev/null";
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

class PlayHeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(kBinary)) << "build vonaro-headless first: " << kBinary; }
};

TEST_F(PlayHeadlessTest, TimelinesOfThePackagedSongs) {
    // Counted by hand from the section records: notes, groups, section starts and spinners,
    // less the notes cut before a spinner close ahead.
    const struct { const char* file; int events; const char* first; } songs[] = {
        {"songs/night_train.dat", 62, "3.000 5 1 1\n"},
        {"songs/moon_harbour.dat", 111, "3.800 5 1 1\n"},
    };
    for (const auto& song : songs) {
        const HostRun run = runHost(std::string("--timeline ") + song.file);
        EXPECT_EQ(run.status, 0) << song.file;
        EXPECT_EQ(lineCount(run.out), song.events) << song.file;
        EXPECT_EQ(run.out.rfind(song.first, 0), 0u) << run.out.substr(0, 40);
    }
    const HostRun spinner = runHost("--timeline songs/night_train.dat");
    EXPECT_NE(spinner.out.find("27.000 8 3 0\n"), std::string::npos);
}

TEST_F(PlayHeadlessTest, ARefusedTimelineExitsWithAnError) {
    const std::string cut = (std::filesystem::temp_directory_path() / "vonaro-cut.dat").string();
    FILE* f = std::fopen(cut.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("100|80|4|5|7#0.95|0.85|0.7#0.8|0.5|0.3#1.1|0.9|0.7#3|100|10|12|75|8#4|12|8|8|1|0#12|20|8", f);
    std::fclose(f);
    const HostRun run = runHost("--timeline " + cut);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.out.empty());
    std::filesystem::remove(cut);
}

TEST_F(PlayHeadlessTest, PackagedSongsPlayedAndUntouched) {
    for (const char* song : {"night_train.dat", "moon_harbour.dat"}) {
        const HostRun played = runHost(std::string("--play ") + song + " --autoplay --no-render");
        EXPECT_EQ(played.status, 0) << song;
        EXPECT_NE(played.out.find("win=1"), std::string::npos) << song << ": " << played.out;
        EXPECT_NE(played.out.find("misses=0 "), std::string::npos) << song << ": " << played.out;
        EXPECT_TRUE(std::regex_search(played.out, std::regex("medals=[0-3],[0-3],0 "))) << song << ": " << played.out;

        // Untouched, every note is missed and the health of both songs runs out.
        const HostRun untouched = runHost(std::string("--play ") + song + " --no-render");
        EXPECT_NE(untouched.out.find("score=0 max_combo=0"), std::string::npos) << song << ": " << untouched.out;
        EXPECT_NE(untouched.out.find("win=0"), std::string::npos) << song << ": " << untouched.out;
    }
    EXPECT_NE(runHost("--play no_such_song.dat --no-render").status, 0);
}

}  // namespace

// End-to-end tests of vonaro-headless, run as a player's machine would run it: a child process
// with the real resources, the null audio backend and fresh cache and data folders, judged
// only by its exit status, its output and the files it writes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "ExpectedTimeline.h"
#include "HeadlessProcess.h"
#include "SongFiles.h"
#include "support/TempFolder.h"
#include "engine/graphics/Image.h"
#include "play/PlayResult.h"

namespace e2e {
namespace {

constexpr int kUsageExit = 2;
constexpr const char* kMainMenuLine = "============main menu================";
constexpr const char* kRefusedLine = "GameScene: song refused, back to the song chooser";

// The figures of a "result: ..." line, none when the line is not one.
std::optional<PlayResult> parseResult(const std::string& line) {
    const std::string prefix = "result: ";
    if (line.rfind(prefix, 0) != 0) return std::nullopt;
    return PlayResult::parse(line.substr(prefix.size()));
}

class HeadlessHostTest : public ::testing::Test {
protected:
    // The settings flags of a clean machine.
    std::vector<std::string> settings(const std::string& resources = resourcesDir()) const {
        return {"--audio", "null", "--resources", resources, "--cache-dir", temp_ / "cache", "--data-dir", temp_ / "data"};
    }

    // Runs the host with the settings flags of a clean machine in front of `args`, the
    // diagnostic lines shown.
    HostRun run(const std::vector<std::string>& args, const std::string& resources = resourcesDir()) {
        std::vector<std::string> all = settings(resources);
        all.push_back("--verbose");
        all.insert(all.end(), args.begin(), args.end());
        HostRun result = runHeadless(all);
        EXPECT_FALSE(result.timedOut) << result.transcript();
        return result;
    }

    // The result figures of a run that must have ended normally.
    PlayResult resultOf(const HostRun& host) {
        EXPECT_EQ(host.exitCode, 0) << host.transcript();
        const auto result = parseResult(host.resultLine());
        EXPECT_TRUE(result) << "no well-formed result line\n" << host.transcript();
        return result.value_or(PlayResult{});
    }

    TempFolder temp_;
};

// --- every packaged song ------------------------------------------------------------------

class PackagedSongTest : public HeadlessHostTest, public ::testing::WithParamInterface<PackagedSong> {};

TEST_P(PackagedSongTest, BuiltInPlayerWinsWithoutAMiss) {
    const HostRun host = run({"--play", GetParam().dataFile, "--autoplay", "--no-render"});
    const PlayResult result = resultOf(host);
    EXPECT_TRUE(result.win) << host.resultLine();
    EXPECT_EQ(result.record.misses, 0) << host.resultLine();
    EXPECT_EQ(result.record.hitMedal, 0) << host.resultLine();
    EXPECT_GT(result.notes, 0) << host.resultLine();
    EXPECT_GT(result.record.score, 0) << host.resultLine();
}

TEST_P(PackagedSongTest, UntouchedSongMissesEveryNote) {
    const GameDataRecords data = readGameData(GetParam().dataPath());
    const SongNumbers numbers = songNumbers(data);
    ASSERT_GT(numbers.healthPerMiss, 0) << GetParam().dataFile;
    // With no hit and no spinner turned, health only falls: it is empty at this miss.
    const int missesToFail = static_cast<int>(std::ceil(numbers.startHealth / numbers.healthPerMiss));
    int noteEvents = 0;
    for (const TimelineEvent& event : expectedTimeline(data)) noteEvents += event.type == EventType::Notes;

    const HostRun host = run({"--play", GetParam().dataFile, "--no-render"});
    const PlayResult result = resultOf(host);
    EXPECT_GT(result.notes, 0) << host.resultLine();
    EXPECT_EQ(result.record.misses, result.notes) << host.resultLine();
    EXPECT_EQ(result.record.score, 0) << host.resultLine();
    EXPECT_EQ(result.record.maxCombo, 0) << host.resultLine();
    if (missesToFail <= noteEvents) {
        EXPECT_FALSE(result.win) << host.resultLine();
        EXPECT_EQ(result.record.misses, missesToFail) << "the game goes on after the health ran out\n" << host.resultLine();
    } else {
        EXPECT_TRUE(result.win) << host.resultLine();
    }
}

TEST_P(PackagedSongTest, TimelineHasTheEventsTheSectionsImply) {
    const std::vector<TimelineEvent> expected = expectedTimeline(readGameData(GetParam().dataPath()));
    ASSERT_FALSE(expected.empty()) << GetParam().dataFile;

    const HostRun host = run({"--timeline", GetParam().dataPath()});
    ASSERT_EQ(host.exitCode, 0) << host.transcript();
    std::istringstream lines(host.out);
    std::string line;
    std::vector<TimelineEvent> printed;
    while (std::getline(lines, line)) {
        TimelineEvent event;
        int type = -1;
        char tail = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%f %d %d %d%c", &event.time, &event.record, &event.kind, &type, &tail), 4)
            << "not \"TIME RECORD KIND TYPE\": \"" << line << "\"";
        event.type = static_cast<EventType>(type);
        printed.push_back(event);
    }
    ASSERT_EQ(printed.size(), expected.size()) << host.out;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_NEAR(printed[i].time, expected[i].time, 0.0006);
        EXPECT_EQ(printed[i].record, expected[i].record);
        EXPECT_EQ(printed[i].kind, expected[i].kind);
        EXPECT_EQ(static_cast<int>(printed[i].type), static_cast<int>(expected[i].type));
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, PackagedSongTest, ::testing::ValuesIn(packagedSongs()),
                         [](const auto& test) { return testName(test.param.dataFile); });

// --- launch, command line and inputs -------------------------------------------------------

TEST_F(HeadlessHostTest, LaunchWithoutFlagsShowsTheMainMenu) {
    const HostRun host = run({"--seconds", "2"});
    EXPECT_EQ(host.exitCode, 0) << host.transcript();
    EXPECT_NE(host.err.find(kMainMenuLine), std::string::npos) << host.transcript();
    EXPECT_EQ(host.resultLine(), "result: none") << host.transcript();
}

// Without --verbose or VONARO_VERBOSE the fixed diagnostic lines stay hidden; warnings and
// errors show whatever is asked.
TEST_F(HeadlessHostTest, DiagnosticLinesShowOnlyWhenAskedForButErrorsAlways) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        EnvironmentChanges environment;
        bool diagnostics;
    };
    const Case cases[] = {{"default", {}, {{"VONARO_VERBOSE", std::nullopt}}, false},
                          {"variable set to 0", {}, {{"VONARO_VERBOSE", "0"}}, false},
                          {"variable set to 1", {}, {{"VONARO_VERBOSE", "1"}}, true},
                          {"flag", {"--verbose"}, {{"VONARO_VERBOSE", std::nullopt}}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = settings();
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        std::vector<std::string> launch = args, timeline = args;
        launch.insert(launch.end(), {"--seconds", "2"});
        const HostRun menu = runProgram(headlessBinary(), launch, c.environment);
        EXPECT_EQ(menu.exitCode, 0) << menu.transcript();
        EXPECT_EQ(menu.err.find(kMainMenuLine) != std::string::npos, c.diagnostics) << menu.transcript();
        EXPECT_EQ(menu.resultLine(), "result: none") << menu.transcript();

        timeline.insert(timeline.end(), {"--timeline", temp_ / "missing.dat"});
        const HostRun refused = runProgram(headlessBinary(), timeline, c.environment);
        EXPECT_EQ(refused.exitCode, 1) << refused.transcript();
        EXPECT_NE(refused.err.find("missing.dat\" cannot be read"), std::string::npos) << refused.transcript();
    }
}

// --play and --timeline take SONG alike: a packaged song's name or a path to a game data file.
TEST_F(HeadlessHostTest, PlayAndTimelineTakeAPackagedSongsNameOrAPath) {
    const PackagedSong song = packagedSongs().front();
    const HostRun byName = run({"--timeline", song.dataFile}), byPath = run({"--timeline", song.dataPath()});
    ASSERT_EQ(byName.exitCode, 0) << byName.transcript();
    EXPECT_FALSE(byName.out.empty());
    EXPECT_EQ(byPath.out, byName.out) << byPath.transcript();

    const HostRun playedByName = run({"--play", song.dataFile, "--autoplay", "--no-render"});
    const HostRun playedByPath = run({"--play", song.dataPath(), "--autoplay", "--no-render"});
    ASSERT_TRUE(parseResult(playedByName.resultLine())) << playedByName.transcript();
    EXPECT_EQ(playedByPath.resultLine(), playedByName.resultLine()) << playedByPath.transcript();

    // A copy outside the packaged songs: its timeline can be printed, but it has no song row
    // (music, title) to play with.
    const std::string copy = temp_ / "copy.dat";
    std::ofstream(copy, std::ios::binary) << readFile(song.dataPath());
    EXPECT_EQ(run({"--timeline", copy}).out, byName.out);
    const HostRun refused = run({"--play", copy, "--no-render"});
    EXPECT_EQ(refused.exitCode, kUsageExit) << refused.transcript();
    EXPECT_NE(refused.err.find("is not the game data file of a packaged song"), std::string::npos)
        << refused.transcript();
    EXPECT_EQ(refused.resultLine(), "") << refused.transcript();
}

struct BadCommandLine {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // part of the message that names what is wrong
};

void PrintTo(const BadCommandLine& bad, std::ostream* out) { *out << bad.name; }

class BadCommandLineTest : public HeadlessHostTest, public ::testing::WithParamInterface<BadCommandLine> {};

TEST_P(BadCommandLineTest, IsRefusedWithUsageExitAndMessage) {
    const HostRun host = run(GetParam().args);
    EXPECT_EQ(host.exitCode, kUsageExit) << host.transcript();
    EXPECT_NE(host.err.find(GetParam().message), std::string::npos) << host.transcript();
    EXPECT_NE(host.err.find("usage: vonaro-headless"), std::string::npos) << host.transcript();
    EXPECT_EQ(host.resultLine(), "") << "a refused command line must not run the game\n" << host.transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, BadCommandLineTest,
    ::testing::Values(BadCommandLine{"UnknownFlag", {"--fly"}, "unknown argument \"--fly\""},
                      BadCommandLine{"SecondsNotANumber", {"--seconds", "abc"}, "--seconds needs a number of seconds, got \"abc\""},
                      BadCommandLine{"SecondsInfinite", {"--seconds", "inf"}, "--seconds needs a number of seconds, got \"inf\""},
                      BadCommandLine{"SettingsFlagWithoutValue", {"--seconds", "1", "--cache-dir"}, "--cache-dir needs a value: --cache-dir DIR"},
                      BadCommandLine{"ScreenshotWithoutColon", {"--screenshot", "shot.png"}, "--screenshot needs TIME:FILE"},
                      BadCommandLine{"FpsZero", {"--fps", "0"}, "--fps needs a whole number of frames a second from 1 to 1000"},
                      BadCommandLine{"FpsNotWhole", {"--fps", "59.94"}, "--fps needs a whole number"},
                      BadCommandLine{"TouchTimeUnknown", {"--touch-time", "late"}, "--touch-time needs frame or exact"},
                      BadCommandLine{"UnknownSong", {"--play", "no_such_song.dat", "--no-render"},
                                     "no packaged song \"no_such_song.dat\""},
                      BadCommandLine{"UnknownTimelineSong", {"--timeline", "no_such_song.dat"},
                                     "no packaged song \"no_such_song.dat\""},
                      BadCommandLine{"PlayedFileMissing", {"--play", "./no_such_song.dat", "--no-render"},
                                     "no game data file \"./no_such_song.dat\""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(HeadlessHostTest, TouchesFileWithAMalformedLineIsRefusedNamingTheLine) {
    struct Case {
        const char* badLine;
        const char* why;
    };
    const Case cases[] = {{"1.0 pressed 1 100 100", "unknown phase"},
                          {"1.0 began 1 100", "missing field"},
                          {"1.0 began 1 100 100 7", "extra field"},
                          {"soon began 1 100 100", "time not a number"},
                          {"1.0s began 1 100 100", "time with trailing letters"},
                          {"-1 began 1 100 100", "negative time"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string file = temp_ / "touches.txt";
        // Comment and blank lines count in the numbering: the bad line is line 4.
        std::ofstream(file) << "# tap in the middle\n0.5 began 1 400 240\n\n" << c.badLine << "\n1.5 ended 1 400 240\n";
        const HostRun host = run({"--touches", file, "--seconds", "2", "--no-render"});
        EXPECT_EQ(host.exitCode, kUsageExit) << host.transcript();
        EXPECT_NE(host.err.find(file + ":4:"), std::string::npos) << host.transcript();
        EXPECT_NE(host.err.find(c.badLine), std::string::npos) << host.transcript();
    }
}

TEST_F(HeadlessHostTest, TouchesFromStandardInputSetThePaceAndABadOneEndsTheRunNamingIt) {
    std::vector<std::string> args = settings();
    const std::string early = temp_ / "early.json";
    const std::string late = temp_ / "late.json";
    args.insert(args.end(), {"--touches", "-", "--seconds", "3", "--no-render", "--dump", "0.9:" + early, "--dump",
                             "2.0:" + late});
    bool heldBeforeTheNextLine = false;
    const HostRun paced = runHeadlessDriven(args, [&](HostInput& input) {
        input.line("# a bare time lets the run go on to it");
        input.line("1.0");
        // The run passed 0.9 and now waits at 1.0 for the next line: 2.0 cannot have come.
        const bool reached = input.awaitOutput("saved " + early + " at");
        heldBeforeTheNextLine = reached && !std::filesystem::exists(late);
        input.line("1.5");
    });
    EXPECT_EQ(paced.exitCode, 0) << paced.transcript();
    EXPECT_TRUE(heldBeforeTheNextLine) << paced.transcript();
    EXPECT_TRUE(std::filesystem::exists(late)) << "the end of the input lets the run go on to its end";

    args = settings();
    args.insert(args.end(), {"--touches", "-", "--seconds", "3", "--no-render"});
    const HostRun refused = runHeadlessDriven(args, [](HostInput& input) {
        input.line("0.5 began 1 400 240");
        input.line("0.7 pressed 1 400 240");
    });
    EXPECT_EQ(refused.exitCode, kUsageExit) << refused.transcript();
    EXPECT_NE(refused.err.find("standard input:2:"), std::string::npos) << refused.transcript();
    EXPECT_NE(refused.err.find("0.7 pressed 1 400 240"), std::string::npos) << refused.transcript();
}

TEST_F(HeadlessHostTest, TouchesFilePastItsLimitsIsRefusedNamingTheLimit) {
    std::string manyLines;
    for (int i = 0; i <= 200000; ++i) manyLines += "#\n";
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"a line of 100 kB", "0.5 began 1 400 240\n" + std::string(100000, '7') + "\n", ":2: line longer than the limit of 1024 bytes"},
        {"a line just too long", std::string(1025, ' ') + "\n", ":1: line longer than the limit of 1024 bytes"},
        {"too many lines", manyLines, ": more than the limit of 200000 lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = temp_ / "touches.txt";
        std::ofstream(file, std::ios::binary) << c.text;
        const HostRun host = run({"--touches", file, "--seconds", "1", "--no-render"});
        EXPECT_EQ(host.exitCode, kUsageExit) << host.transcript();
        EXPECT_NE(host.err.find(file + c.message), std::string::npos) << host.err.substr(0, 500);
        EXPECT_LT(host.err.size(), 2000u) << "the line is not copied into the message";
    }
    // At the limits a file still loads.
    const std::string file = temp_ / "touches.txt";
    std::ofstream(file, std::ios::binary) << "0.5 began 1 400 240" << std::string(1024 - 19, ' ') << "\n0.6 ended 1 400 240";
    const HostRun host = run({"--touches", file, "--seconds", "1", "--no-render"});
    EXPECT_EQ(host.exitCode, 0) << host.transcript();
}

TEST_F(HeadlessHostTest, ScreenshotPastTheEndOfTheRunFailsNamingIt) {
    const std::string shot = temp_ / "late.png";
    const HostRun host = run({"--seconds", "1", "--screenshot", "5:" + shot});
    EXPECT_EQ(host.exitCode, 1) << host.transcript();
    EXPECT_NE(host.err.find(shot + " at 5.00 s not taken"), std::string::npos) << host.transcript();
    EXPECT_FALSE(std::filesystem::exists(shot));
}

// A resources folder like the real one, with a songs table naming one song, the first
// packaged song's music with the game data file cut.dat holding `data`.
std::string resourcesWithSongData(const TempFolder& temp, const std::string& data) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(temp / "resources");
    fs::create_directories(root / "songs");
    for (const auto& entry : fs::directory_iterator(resourcesDir()))
        if (entry.path().filename() != "songs") fs::create_symlink(entry.path(), root / entry.path().filename());
    const PackagedSong song = packagedSongs().front();
    fs::create_symlink(resourcesDir() + "songs/" + song.musicFile, root / "songs" / song.musicFile);
    std::ofstream(root / "songs" / "cut.dat", std::ios::binary) << data;
    std::vector<std::string> row = song.fields;
    row[3] = "cut.dat";
    std::ofstream table(root / "songs" / "songs.txt", std::ios::binary);
    for (size_t i = 0; i < row.size(); ++i) table << (i ? "|" : "") << row[i];
    return root.string();
}

// Offset in `text` halfway into its record `record` ("#"-separated).
size_t middleOfRecord(const std::string& text, int record) {
    size_t start = 0;
    for (int r = 0; r < record; ++r) start = text.find('#', start) + 1;
    const size_t end = std::min(text.find('#', start), text.size());
    return start + (end - start) / 2;
}

// The play screen refuses the song and the run ends with the reason and the usage exit;
// --timeline refuses the file with exit 1 and prints no event.
TEST_F(HeadlessHostTest, GameDataCutInARecordIsRefusedByThePlayScreenAndTheTimeline) {
    const std::string text = readFile(packagedSongs().front().dataPath());
    const int lastRecord = static_cast<int>(readGameData(packagedSongs().front().dataPath()).size()) - 1;
    struct Case {
        int record;
        const char* where;
    };
    const Case cases[] = {{4, "in the fixed record of timing and score"},
                          {lastRecord / 2 + 3, "in a section record"},
                          {lastRecord, "in the last section record"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TempFolder folder;
        const std::string resources = resourcesWithSongData(folder, text.substr(0, middleOfRecord(text, c.record)));
        const HostRun host = run({"--play", "cut.dat", "--seconds", "1", "--no-render"}, resources);
        EXPECT_EQ(host.exitCode, kUsageExit) << host.transcript();
        EXPECT_NE(host.err.find("vonaro-headless: the play screen refused \"cut.dat\": game data file \"songs/cut.dat\" is malformed"),
                  std::string::npos)
            << host.transcript();
        EXPECT_NE(host.err.find(kRefusedLine), std::string::npos) << host.transcript();
        EXPECT_EQ(host.err.find("ChangeScene: screen 2 could not be built"), std::string::npos) << host.transcript();
        EXPECT_EQ(host.err.find("GameScene: result"), std::string::npos) << host.transcript();
        EXPECT_EQ(host.resultLine(), "") << host.transcript();

        const HostRun timeline = run({"--timeline", resources + "/songs/cut.dat"}, resources);
        EXPECT_EQ(timeline.exitCode, 1) << timeline.transcript();
        EXPECT_EQ(timeline.out, "") << timeline.transcript();
        EXPECT_NE(timeline.err.find("cut.dat\" is malformed"), std::string::npos) << timeline.transcript();
    }
}

// Files made to cost memory or time are refused before they do, by the play screen and by
// --timeline alike, with the file and the limit named.
TEST_F(HeadlessHostTest, GameDataPastALimitIsRefusedNamingTheFileAndTheLimit) {
    const std::string song = readFile(packagedSongs().front().dataPath());
    const std::string fixed = "100|50|2|5|10#1|1|1#1|1|1#1|1|1#2|100|10|8|30|";
    std::string manyNotes = fixed + "3";
    for (int i = 0; i < 3; ++i) manyNotes += "#" + std::to_string(i) + "|" + std::to_string(i + 1) + "|1|8000|1|0";
    const struct {
        const char* what;
        std::string data;
        const char* reason;
    } cases[] = {
        {"a file past the size limit", song + std::string(64 * 1024, '#'), "bytes, more than the limit of 65536"},
        {"sections asking for too many notes together", manyNotes, "more than the limit of 20000 note times"},
        {"a section count far below zero", "1|8|||#||#||#||#|||||-1e38", "section count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string resources = resourcesWithSongData(folder, c.data);
        const HostRun host = run({"--play", "cut.dat", "--seconds", "1", "--no-render"}, resources);
        EXPECT_EQ(host.exitCode, kUsageExit) << host.transcript();
        EXPECT_NE(host.err.find("refused \"cut.dat\": game data file \"songs/cut.dat\""), std::string::npos)
            << host.transcript();
        EXPECT_NE(host.err.find(c.reason), std::string::npos) << host.transcript();

        const HostRun timeline = run({"--timeline", resources + "/songs/cut.dat"}, resources);
        EXPECT_EQ(timeline.exitCode, 1) << timeline.transcript();
        EXPECT_EQ(timeline.out, "") << timeline.transcript();
        EXPECT_NE(timeline.err.find(c.reason), std::string::npos) << timeline.transcript();
    }
}

// The pause panel's restart, pressed through a touches file, gives a new game that the
// built-in player plays to the end: the run's result is that game's, without a miss.
TEST_F(HeadlessHostTest, ARestartedGameIsPlayedByTheBuiltInPlayerToo) {
    const PackagedSong song = packagedSongs().front();
    const std::string touches = temp_ / "restart.txt";
    // The menu button at 8 s, the pause panel's restart half a second later.
    std::ofstream(touches) << "8.0 began 99 768.5 448.5\n8.0 ended 99 768.5 448.5\n"
                           << "8.5 began 99 400 290\n8.5 ended 99 400 290\n";
    const SongNumbers numbers = songNumbers(readGameData(song.dataPath()));
    const double firstGameEnd = 5 + numbers.musicEndTime + numbers.tailTime;
    const double secondGameEnd = 8.5 + firstGameEnd;
    auto runFor = [&](double seconds) {
        return run({"--play", song.dataFile, "--autoplay", "--touches", touches, "--no-render", "--seconds",
                    std::to_string(seconds)});
    };
    const HostRun early = runFor(firstGameEnd + 3);
    EXPECT_EQ(early.exitCode, 0) << early.transcript();
    EXPECT_EQ(early.resultLine(), "result: none") << "the game began again at 8.5 s\n" << early.transcript();

    const HostRun host = runFor(secondGameEnd + 5);
    const PlayResult result = resultOf(host);
    EXPECT_TRUE(result.win) << host.resultLine();
    EXPECT_EQ(result.record.misses, 0) << host.resultLine();
    EXPECT_GT(result.record.score, 0) << host.resultLine();
}

// --- screenshots ---------------------------------------------------------------------------

uint32_t bigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST_F(HeadlessHostTest, ScreenshotDuringPlayIsAnEightHundredByFourHundredEightyPng) {
    const std::string file = temp_ / "shot.png";
    const HostRun host =
        run({"--play", packagedSongs().front().dataFile, "--autoplay", "--seconds", "7", "--screenshot", "6:" + file});
    ASSERT_EQ(host.exitCode, 0) << host.transcript();
    const std::string png = readFile(file);
    ASSERT_GE(png.size(), 33u) << "no screenshot at " << file << "\n" << host.transcript();
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian32(png, 16), 800u);
    EXPECT_EQ(bigEndian32(png, 20), 480u);

    // The picture decodes and is not one flat colour: the play screen was drawn.
    engine::Image image;
    ASSERT_TRUE(image.initWithFile(file)) << file;
    const std::vector<uint8_t>& pixels = image.pixels();
    size_t differing = 0;
    for (size_t i = 4; i + 4 <= pixels.size(); i += 4) differing += std::memcmp(&pixels[0], &pixels[i], 3) != 0;
    EXPECT_GT(differing, 1000u);
}

}  // namespace
}  // namespace e2e

// vonaro-server songs add / list / remove on a copy of the build's content folder: an added
// song is served by the next server (its row in api 6, its files as resources); what the game
// or the server would refuse is refused with its reason and leaves the folder as it was;
// removed songs keep their id (never given again) and two adds at once both land.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "ApiClient.h"
#include "ServerProcess.h"
#include "SongCatalogue.h"
#include "SongCommands.h"
#include "support/TempFolder.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using vonaro::server::SongCatalogue;
using vonaro::server::SongCommands;

// Reads in binary so that music compares byte for byte. A file that can't be opened reads as an
// empty string, with no error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder with a hash of their contents, to show a refused command changed
// nothing (the commands' lock file aside).
std::map<std::string, size_t> snapshot(const std::string& folder) {
    // A map is ordered by name, so two snapshots compare equal whatever order the directory is
    // listed in.
    std::map<std::string, size_t> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".lock") continue;
        files[entry.path().filename()] = std::hash<std::string>()(readText(entry.path()));
    }
    return files;
}

// Keeps two folders apart: content_ is the catalogue the commands change, files_ holds the files a
// user would hand to them. Every test gets both anew, so ids always start from the build's four
// songs.
class SongCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& entry : fs::directory_iterator(VONARO_SERVER_CONTENT_DIR)) {
            fs::copy_file(entry.path(), content_ / entry.path().filename().string());
        }
        // The length 5 is given because the header ends in a zero byte, which would otherwise end
        // the string early. These first bytes are what lets the commands take the filler after
        // them for mp3.
        writeText(files_ / "night_drive.mp3", std::string("ID3\x04\x00", 5) + std::string(2000, '\x55'));
        // Borrowing the data of a song from the build gives a file that is known to be accepted.
        writeText(files_ / "night_drive.dat", readText(content_ / "rain_neon.dat"));
    }

    // Runs the command in this process and returns its exit status. The environment lookup finds
    // nothing and --content is always added, so a command can't reach the build's real content
    // folder through a default.
    int songs(std::vector<std::string> args) const {
        args.insert(args.begin(), "songs");
        args.insert(args.end(), {"--content", content_.path()});
        return SongCommands::run(args, [](const char*) { return std::optional<std::string>(); }, "");
    }
    int add(const std::string& music, const std::string& data, const std::string& title = "Night Drive") const {
        return songs({"add", "--music", music, "--data", data, "--title", title, "--subtitle", "Easy · 90 BPM"});
    }
    // A failed load is recorded as a test failure and yields an empty catalogue, so the caller's
    // find() comes back with nullptr and the test can carry on to report it.
    [[nodiscard]] SongCatalogue catalogue() const {
        std::string error;
        auto loaded = SongCatalogue::load(content_.path(), error);
        EXPECT_TRUE(loaded) << error;
        return loaded ? *loaded : SongCatalogue();
    }

    TempFolder content_;
    TempFolder files_;
};

TEST_F(SongCommandsTest, AnAddedSongIsListedAndServedByTheNextServer) {
    ASSERT_EQ(add(files_ / "night_drive.mp3", files_ / "night_drive.dat"), 0);
    const SongCatalogue added = catalogue();
    const vonaro::server::Song* song = added.find("5");
    ASSERT_NE(song, nullptr) << "the next id after the build's 1 to 4";
    EXPECT_EQ(song->title, "Night Drive");
    EXPECT_EQ(song->subtitle, "Easy · 90 BPM");
    EXPECT_EQ(song->kind, "0");
    // The files are copied in under their own names; the catalogue does not point back to where
    // they came from.
    EXPECT_EQ(readText(content_ / "night_drive.mp3"), readText(files_ / "night_drive.mp3"));

    testing::internal::CaptureStdout();
    EXPECT_EQ(songs({"list"}), 0);
    const std::string listing = testing::internal::GetCapturedStdout();
    // Fields are separated by tabs, and the second tells an added song ("server") from one that
    // came with the game ("packaged").
    EXPECT_NE(listing.find("5\tserver\tNight Drive\tEasy · 90 BPM\tnight_drive.mp3\tnight_drive.dat\n"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("1\tpackaged\t"), std::string::npos) << listing;

    TempFolder data;
    // Plain grades must be allowed, since saveGrade() below sends one without a replay. The server
    // is declared after its data folder and so is stopped before the folder goes.
    ServerProcess server(data.path(), {"--content", content_.path(), "--no-require-replay"});
    ASSERT_TRUE(server.ready()) << server.log();
    const ApiClient api(server.port());
    const std::string uid = api.registerPlayer(7001, "listener");
    const Rows rows = api.rows({{"api", "HTTP_QUERY_USER_SONGS"}, {"uid", uid}});
    // The build's four songs and the added one, which comes last.
    ASSERT_EQ(rows.size(), 5U);
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"5", "Night Drive", "night_drive.mp3", "night_drive.dat",
                                                     "Easy · 90 BPM", "-1", "-1", "-1", "3", "3", "3", "0"}));
    EXPECT_EQ(api.saveGrade(uid, "5", 1000, 3, 0, 2, 2, 2), 200);
    EXPECT_EQ(api.get("/vonaro/resources/night_drive.dat").body, readText(files_ / "night_drive.dat"));
}

TEST_F(SongCommandsTest, WhatTheGameWouldRefuseIsRefusedAndChangesNothing) {
    writeText(files_ / "notes.txt", "not music");
    // The name says wav but the bytes are mp3, so this is refused only if the content is looked at
    // as well as the extension.
    writeText(files_ / "drive.wav", readText(files_ / "night_drive.mp3"));
    writeText(files_ / "broken.dat", "1|2#3");
    // 70 * 1024 is 71680 bytes, above the limit of 65536.
    writeText(files_ / "huge.dat", std::string(70 * 1024, '#'));
    std::string many = readText(files_ / "night_drive.dat");
    // Puts 10001, one over the limit of 10000, in place of the last 16; the 7 is the length of the
    // text searched for. If rain_neon.dat ever loses that text, rfind() gives npos and replace()
    // throws, so this line has to follow changes to that song.
    many.replace(many.rfind("|16|1|0"), 7, "|10001|1|0");
    writeText(files_ / "many.dat", many);
    writeText(files_ / "with space.mp3", readText(files_ / "night_drive.mp3"));
    // Sound music under a name that song 4 already uses, so only the clash of names can refuse it.
    writeText(files_ / "rain_neon.mp3", readText(files_ / "night_drive.mp3"));
    const std::string mp3 = files_ / "night_drive.mp3";
    const std::string dat = files_ / "night_drive.dat";
    struct Case {
        std::string music, data, title, reason;
    };
    // Each case spoils one thing and keeps the rest valid, so the reason found must belong to that
    // fault. missing.dat is never written.
    const Case cases[] = {
        {files_ / "notes.txt", dat, "T", "is neither mp3 nor wav"},
        {files_ / "drive.wav", dat, "T", "holds mp3 but is not named .mp3"},
        {mp3, files_ / "broken.dat", "T", "is malformed"},
        {mp3, files_ / "huge.dat", "T", "more than the limit of 65536"},
        {mp3, files_ / "many.dat", "T", "more than 10000 note times"},
        {files_ / "with space.mp3", dat, "T", "is not a plain file name"},
        {files_ / "rain_neon.mp3", dat, "T", "already used by song 4"},
        {mp3, files_ / "missing.dat", "T", "is not a readable file"},
        {mp3, dat, "A|B", "--title must be"},
        {mp3, dat, "", "--title must be non-empty"},
    };
    // Taken once before all the cases and compared after the last, so a refusal that left a file
    // or a changed row behind fails the test at the end.
    const auto before = snapshot(content_.path());
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_NE(add(c.music, c.data, c.title), 0) << c.reason;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    }
    testing::internal::CaptureStderr();
    // A missing option gives status 2, unlike the 1 that a refused removal returns in the next
    // test.
    EXPECT_EQ(songs({"add", "--music", mp3, "--title", "T"}), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("songs add needs --data"), std::string::npos);
    EXPECT_EQ(snapshot(content_.path()), before);
}

TEST_F(SongCommandsTest, ARemovedSongKeepsItsIdAndFilesAndPackagedSongsStay) {
    ASSERT_EQ(songs({"remove", "4"}), 0);
    EXPECT_EQ(catalogue().find("4"), nullptr);
    EXPECT_TRUE(fs::exists(content_ / "rain_neon.mp3")) << "kept for the row in removed_songs.txt";
    // The row moves to the removed list with its id, which is how later adds know that the number
    // is taken.
    EXPECT_NE(readText(content_ / SongCommands::kRemovedFile).find("4|雨夜霓虹|rain_neon.mp3"), std::string::npos);
    ASSERT_EQ(songs({"remove", "3"}), 0);
    EXPECT_EQ(readText(content_ / SongCatalogue::kServerFile), "") << "no server songs left";

    ASSERT_EQ(add(files_ / "night_drive.mp3", files_ / "night_drive.dat"), 0);
    // With 3 and 4 removed the catalogue ends at 2, so counting from it alone would give 3 again.
    // A new song under an old id would inherit the grades saved for the removed one.
    EXPECT_NE(catalogue().find("5"), nullptr) << "ids 3 and 4 hold grades of the removed songs";

    testing::internal::CaptureStderr();
    // Two different refusals: song 1 is not a server song, and song 4 was already removed above,
    // so removing twice is an error and not a silent success.
    EXPECT_EQ(songs({"remove", "1"}), 1);
    EXPECT_EQ(songs({"remove", "4"}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("song 1 is packaged with the game"), std::string::npos) << err;
    EXPECT_NE(err.find("no server song 4"), std::string::npos) << err;
    EXPECT_NE(catalogue().find("1"), nullptr);
}

TEST_F(SongCommandsTest, TwoAddsAtOnceBothLandWithTheirOwnIds) {
    writeText(files_ / "second.mp3", readText(files_ / "night_drive.mp3"));
    writeText(files_ / "second.dat", readText(files_ / "night_drive.dat"));
    // Starting at -1 means an add that never finished can't pass for a success.
    int first = -1;
    int second = -1;
    std::thread other([&] { second = add(files_ / "second.mp3", files_ / "second.dat", "Second"); });
    first = add(files_ / "night_drive.mp3", files_ / "night_drive.dat");
    // The join must come before second is read, as the other thread writes it.
    other.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // Either add may come first, so the test doesn't say which title gets 5. Both ids must exist
    // with different titles: had the two adds read the catalogue at the same moment, one row would
    // have overwritten the other or both would have claimed 5.
    const SongCatalogue songs = catalogue();
    ASSERT_NE(songs.find("5"), nullptr);
    ASSERT_NE(songs.find("6"), nullptr);
    EXPECT_NE(songs.find("5")->title, songs.find("6")->title);
}

}  // namespace
}  // namespace servertest

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PlatformTestUtil.h"
#include "engine/platform/Settings.h"

using engine::FileUtils;
using engine::Settings;
using platformtest::LogCapture;

namespace {

void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Resources and data point into one fresh folder; added search paths are cleared after.
class FileUtilsTest : public ::testing::Test {
protected:
    FileUtilsTest() {
        Settings::instance().setResourcesDir(tmp / "res");
        Settings::instance().setDataDir(tmp / "data");
    }
    ~FileUtilsTest() override {
        FileUtils::instance().clearSearchPaths();
        Settings::instance().reset();
    }

    FileUtils& files = FileUtils::instance();
    TempFolder tmp;
};

TEST_F(FileUtilsTest, NamesResolveThroughSearchPathsInOrder) {
    writeFile(tmp / "res/both.png", "res");
    writeFile(tmp / "res/songs/in-sub.txt", "sub");
    writeFile(tmp / "extra/both.png", "extra");
    writeFile(tmp / "extra/only-extra.png", "extra");
    files.addSearchPath(tmp / "extra");
    files.addSearchPath("songs");

    const std::vector<std::string> expectedPaths{tmp / "res/", tmp / "extra/", tmp / "res/songs/"};
    EXPECT_EQ(files.searchPaths(), expectedPaths);
    EXPECT_EQ(files.fullPathForFilename("both.png"), tmp / "res/both.png");
    EXPECT_EQ(files.fullPathForFilename("only-extra.png"), tmp / "extra/only-extra.png");
    EXPECT_EQ(files.fullPathForFilename("in-sub.txt"), tmp / "res/songs/in-sub.txt");
    EXPECT_EQ(files.fullPathForFilename("/abs/missing.png"), "/abs/missing.png");
    EXPECT_EQ(files.fullPathForFilename("missing.png"), "missing.png");
    EXPECT_EQ(files.fullPathForFilename(""), "");
    // A folder of that name is not a file.
    EXPECT_EQ(files.fullPathForFilename("songs"), "songs");
}

TEST_F(FileUtilsTest, ResourcesFolderFollowsTheSetting) {
    writeFile(tmp / "other/a.png", "x");
    EXPECT_FALSE(files.isFileExist("a.png"));
    Settings::instance().setResourcesDir(tmp / "other");
    EXPECT_TRUE(files.isFileExist("a.png"));
    EXPECT_EQ(files.searchPaths().front(), tmp / "other/");
}

TEST_F(FileUtilsTest, ExistenceAndSizeAreAnsweredQuietly) {
    writeFile(tmp / "res/seven.bin", "1234567");
    LogCapture log;
    EXPECT_TRUE(files.isFileExist("seven.bin"));
    EXPECT_TRUE(files.isFileExist(tmp / "res/seven.bin"));
    EXPECT_FALSE(files.isFileExist("absent.bin"));
    EXPECT_FALSE(files.isFileExist(tmp / "res"));
    EXPECT_FALSE(files.isFileExist(""));
    EXPECT_EQ(files.getFileSize("seven.bin"), 7);
    EXPECT_EQ(files.getFileSize("absent.bin"), -1);
    EXPECT_TRUE(files.isDirectoryExist(tmp / "res"));
    EXPECT_FALSE(files.isDirectoryExist(tmp / "res/seven.bin"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileUtilsTest, FileDataIsReadWholeAndByteExact) {
    std::string content;
    for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7 % 256));
    writeFile(tmp / "res/big.bin", content);
    writeFile(tmp / "res/empty.bin", "");

    const auto data = files.getFileData("big.bin");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), content);
    EXPECT_EQ(files.getStringFromFile(tmp / "res/big.bin"), content);
    const auto empty = files.getFileData("empty.bin");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    // A file longer than its stated size (the kernel's files say 0) is still read to its end.
    const std::string status = files.getStringFromFile("/proc/self/status");
    EXPECT_EQ(status.rfind("Name:", 0), 0u) << status;
    EXPECT_NE(status.find("\nPid:"), std::string::npos) << status;
}

TEST_F(FileUtilsTest, UnreadableFilesAreLoggedAndGiveNothing) {
    LogCapture log;
    EXPECT_EQ(files.getFileData("absent.bin"), std::nullopt);
    EXPECT_TRUE(log.contains("absent.bin"));
    log.clear();
    EXPECT_EQ(files.getFileData(tmp / "res"), std::nullopt);
    EXPECT_EQ(files.getStringFromFile("absent.txt"), "");
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    files.createDirectories(tmp / "out");
    const std::string path = tmp / "out/f.txt";
    ASSERT_TRUE(files.writeFileAtomically(path, "first", 5));
    ASSERT_TRUE(files.writeFileAtomically(path, "second\0x", 8));
    EXPECT_EQ(files.getStringFromFile(path), std::string("second\0x", 8));
    EXPECT_EQ(namesIn(tmp / "out"), std::vector<std::string>{"f.txt"});

    LogCapture log;
    EXPECT_FALSE(files.writeFileAtomically(tmp / "no/such/dir/f.txt", "x", 1));
    EXPECT_TRUE(log.contains("no/such/dir/f.txt"));
}

TEST_F(FileUtilsTest, CreateDirectoriesMakesParentsAndRefusesAFileInTheWay) {
    EXPECT_TRUE(files.createDirectories(tmp / "a/b/c/"));
    EXPECT_TRUE(files.isDirectoryExist(tmp / "a/b/c"));
    EXPECT_TRUE(files.createDirectories(tmp / "a/b"));
    writeFile(tmp / "a/file", "x");
    LogCapture log;
    EXPECT_FALSE(files.createDirectories(tmp / "a/file/sub"));
    EXPECT_FALSE(files.createDirectories(tmp / "a/file"));
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(FileUtilsTest, WritablePathIsTheDataFolder) {
    EXPECT_EQ(files.getWritablePath(), tmp / "data/");
}

TEST(FileUtilsSafeName, RefusesNamesThatCouldLeaveTheFolder) {
    const std::string refused[] = {"", ".", "..", "a/b", "/etc", "../up", "a\\b",
                                   std::string("a\0b", 3), "dir/"};
    for (const std::string& name : refused) {
        LogCapture log;
        EXPECT_FALSE(FileUtils::isSafeFileName(name)) << name;
        EXPECT_TRUE(log.contains("unsafe file name")) << name;
    }
    const std::string accepted[] = {"song.mp3", "..a", "a..", ".hidden", "中文.png",
                                    "a b&c=d.jpg", "123"};
    for (const std::string& name : accepted) {
        LogCapture log;
        EXPECT_TRUE(FileUtils::isSafeFileName(name)) << name;
        EXPECT_TRUE(log.lines().empty()) << name;
    }
}

TEST(FileUtilsSafeName, RefusedNameIsLoggedPrintably) {
    LogCapture log;
    FileUtils::isSafeFileName(std::string("x\0/\n", 4));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("x\\x00/\\x0a"), std::string::npos) << log.lines()[0];
}

}  // namespace

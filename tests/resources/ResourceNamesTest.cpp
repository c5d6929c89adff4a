// Every picture, sound and particle file the game loads by name is in Resources/ and can be
// read: the names quoted in the game and engine sources, and the full list of names the game
// uses (Resources/manifest.txt, written by the resource generator).

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <regex>
#include <set>

#include "ResourceFiles.h"
#include "engine/graphics/Image.h"

namespace {

namespace fs = std::filesystem;

bool hasExtension(const std::string& name, const char* ext) {
    const std::string e = ext;
    return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
}

// Quoted plain file names ending in a resource extension, in every .cpp and .h under `dir`.
std::set<std::string> quotedNames(const fs::path& dir) {
    static const std::regex quoted(R"re("([A-Za-z0-9_.\-]+\.(png|jpg|mp3|wav|plist))")re");
    std::set<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string text = restest::readText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) names.insert((*it)[1]);
    }
    return names;
}

// Empty when the file reads as its kind of resource, else what is wrong with it.
std::string readProblem(const std::string& name) {
    const fs::path path = restest::resourcesDir() / name;
    if (!fs::is_regular_file(path)) return "missing";
    if (hasExtension(name, ".png") || hasExtension(name, ".jpg")) {
        engine::Image image;
        std::string error;
        const auto format = hasExtension(name, ".png") ? engine::ImageFormat::Png : engine::ImageFormat::Jpeg;
        if (!image.initWithFile(path.string(), format, &error)) return "does not decode: " + error;
        return image.width() > 0 && image.height() > 0 ? "" : "decodes empty";
    }
    const auto bytes = restest::readBytes(path);
    if (hasExtension(name, ".mp3")) {
        const auto length = restest::mp3Length(bytes);
        // Whole file in frames, but for an ID3v1 tag of 128 bytes at the end.
        if (length.frames == 0 || length.bytesCovered + 128 < bytes.size()) return "not an mp3 stream";
        return "";
    }
    if (hasExtension(name, ".wav")) return restest::wavLength(bytes).frames > 0 ? "" : "not a PCM wav file";
    if (hasExtension(name, ".plist")) {
        pugi::xml_document doc;
        if (!doc.load_buffer(bytes.data(), bytes.size())) return "not XML";
        return doc.child("plist").child("dict") ? "" : "no property-list dictionary";
    }
    return "unknown kind";
}

TEST(ResourceManifest, EveryListedFileExistsAndReads) {
    const auto names = restest::manifestNames();
    ASSERT_FALSE(names.empty()) << "Resources/manifest.txt is missing or empty";
    for (const auto& name : names) EXPECT_EQ(readProblem(name), "") << name;
}

TEST(ResourceManifest, HoldsEveryNameQuotedInTheSources) {
    const auto listed = restest::manifestNames();
    const std::set<std::string> manifest(listed.begin(), listed.end());
    std::set<std::string> quoted = quotedNames(restest::sourceDir() / "Classes");
    for (const auto& name : quotedNames(restest::sourceDir() / "engine")) quoted.insert(name);
    for (const auto& name : quoted) {
        EXPECT_TRUE(manifest.count(name)) << name << " is used by the code but not in Resources/manifest.txt";
        EXPECT_EQ(readProblem(name), "") << name;
    }
}

TEST(ResourceManifest, HoldsTheComboGlyphsThatCodeComposesByNumber) {
    // The combo display builds "score-" + digit + ".png", which no scan of quoted names sees.
    const auto listed = restest::manifestNames();
    for (const char* glyph : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "x"}) {
        const std::string name = std::string("score-") + glyph + ".png";
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
        EXPECT_EQ(readProblem(name), "") << name;
    }
}

TEST(ResourcesFolder, StaysUnderTwentyMegabytes) {
    uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(restest::resourcesDir()))
        if (entry.is_regular_file()) total += entry.file_size();
    EXPECT_LT(total, 20u * 1000 * 1000);
}

}  // namespace

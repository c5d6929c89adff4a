// The server's song catalogue: any catalogue text (as songs.txt beside the packaged songs'
// files) loads or is refused with a message, a loaded song has its files, and the note
// ceiling of any game data text is -1 or a count.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "SongCatalogue.h"

namespace {

// A content folder holding the packaged songs' music and game data files.
const std::string& contentFolder() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        const fs::path path = fs::temp_directory_path() / ("catalogue-fuzz-" + std::to_string(getpid()));
        fs::create_directories(path);
        for (const auto& entry : fs::directory_iterator(std::string(VONARO_RESOURCES_DIR) + "/songs"))
            if (entry.path().filename() != "songs.txt")
                fs::create_symlink(entry.path(), path / entry.path().filename());
        return path.string();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (vonaro::server::SongCatalogue::noteCeiling(text) < -1) std::abort();
    std::ofstream(contentFolder() + "/songs.txt", std::ios::binary | std::ios::trunc) << text;
    std::string error;
    const auto catalogue = vonaro::server::SongCatalogue::load(contentFolder(), error);
    if (!catalogue) return error.empty() ? (std::abort(), 0) : 0;
    for (const auto& song : catalogue->songs())
        if (song.noteCeiling < 0 || catalogue->find(song.id) != &song) std::abort();
    return 0;
}

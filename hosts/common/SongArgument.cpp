#include "SongArgument.h"

#include <filesystem>

#include "engine/platform/Settings.h"
#include "net/SongRow.h"
#include "play/PlayRunner.h"

namespace {


bool isPath(const std::string& song) { return song.find('/') != std::string::npos; }

std::string packagedFolder() { return engine::Settings::instance().resourcesDir() + "songs/"; }

std::string noSuchSong(const std::string& song) {
    return "no packaged song \"" + song + "\" (see " + engine::Settings::instance().resourcesDir() +
           PlayRunner::kPackagedSongs + "; write a file in this folder as ./" + song + ")";
}

}  // namespace

namespace SongArgument {

const char* const kHelp =
    "SONG is a packaged song's game data file name (night_train.dat, moon_harbour.dat: the\n"
    "fourth field of each row of the resources' songs/songs.txt) or a path to a game data file\n"
    "(any SONG with a \"/\", such as ./mine.dat). --play plays packaged songs only, so a path\n"
    "must lead to one of their game data files.";

bool dataFile(const std::string& song, std::string& path, std::string& error) {
    if (isPath(song)) {
        path = song;
        return true;
    }
    if (!PlayRunner::findPackagedSong(song)) {
        error = noSuchSong(song);
        return false;
    }
    path = packagedFolder() + song;
    return true;
}

bool packagedName(const std::string& song, std::string& name, std::string& error) {
    if (!isPath(song)) {
        if (!PlayRunner::findPackagedSong(song)) {
            error = noSuchSong(song);
            return false;
        }
        name = song;
        return true;
    }
    namespace fs = std::filesystem;
    std::error_code failed;
    if (!fs::is_regular_file(song, failed)) {
        error = "--play: no game data file \"" + song + "\"";
        return false;
    }
    for (const auto& row : PlayRunner::packagedSongs()) {
        if (row.size() <= SongRow::kDataFile) continue;
        std::error_code differs;
        if (fs::equivalent(song, packagedFolder() + row[SongRow::kDataFile], differs)) {
            name = row[SongRow::kDataFile];
            return true;
        }
    }
    error = "--play: \"" + song + "\" is not the game data file of a packaged song (they are in " + packagedFolder() +
            "); the play screen plays packaged songs only";
    return false;
}

}  // namespace SongArgument

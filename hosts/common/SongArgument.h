#pragma once
// SONG on the command line, as --play and --timeline take it: a packaged song's game data
// file name ("night_train.dat"), or a path to a game data file (any value with a "/").

#include <string>

namespace SongArgument {

// The help text's note on SONG.
extern const char* const kHelp;

// The game data file to read for `song`: the packaged song's file in the resource folder, or
// the path as given. False with `error` set for a name that is no packaged song.
bool dataFile(const std::string& song, std::string& path, std::string& error);

// The packaged song `song` stands for (its game data file name): the name itself, or the
// packaged song whose game data file the path is. False with `error` set otherwise.
bool packagedName(const std::string& song, std::string& name, std::string& error);

}  // namespace SongArgument

#pragma once
// Where the files of the song the play screen is entered with are: a packaged song's (row
// field 11 SongRow::kPackagedKind) in the resources' "songs/" folder, any other in the cache
// folder. A row the screen cannot play is refused here, before anything is read: too few
// fields, or a music or game data file name that is not a plain file name. Plain value.

#include <optional>
#include <string>

#include "ground/StringTable.h"

struct SongFiles {
    // Packaged songs' files live in this folder of the resources.
    static constexpr const char* kPackagedFolder = "songs/";

    std::string musicPath;  // as handed to the sound service
    std::string dataPath;   // as handed to the file utilities

    // The files of row 0 of `rows`, the cached ones in `cacheDir` (which ends in "/"); none
    // with `refusal` saying why when the row cannot be played.
    static std::optional<SongFiles> locate(const StringTable& rows, const std::string& cacheDir, std::string& refusal);
};

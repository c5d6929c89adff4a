#pragma once
// The packaged songs as a player's copy of the game has them: the rows of
// Resources/songs/songs.txt and their game data files, read here on their own so the end-to-end
// tests do not take the game's word for what the files hold.

#include <ostream>
#include <string>
#include <vector>

namespace e2e {

// The resources folder of this source tree, ending with "/".
std::string resourcesDir();

struct PackagedSong {
    std::vector<std::string> fields;  // the song row, "|"-separated
    std::string musicFile;            // field 2
    std::string dataFile;             // field 3, the name --play takes

    [[nodiscard]] std::string dataPath() const { return resourcesDir() + "songs/" + dataFile; }
};

// Test parameters print as the song's game data file name.
inline void PrintTo(const PackagedSong& song, std::ostream* out) { *out << song.dataFile; }

// Every row of Resources/songs/songs.txt, in file order.
std::vector<PackagedSong> packagedSongs();

// A game data file: records split at "#", fields at "|", each field read as a C decimal
// number (0 where nothing is valid).
using GameDataRecords = std::vector<std::vector<float>>;
GameDataRecords readGameData(const std::string& path);

// The named fixed values of a game data file.
struct SongNumbers {
    float startHealth = 0;
    float healthPerMiss = 0;
    float musicEndTime = 0;
    float tailTime = 0;
};
SongNumbers songNumbers(const GameDataRecords& records);

// Whole file as text; "" when it cannot be read.
std::string readFile(const std::string& path);

// Name usable in a test name: letters and digits kept, everything else "_".
std::string testName(const std::string& text);

}  // namespace e2e

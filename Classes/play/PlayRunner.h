#pragma once
// What the headless host and the stand-in song chooser need of the play screen: printing a
// game data file's timeline, the packaged songs, entering the play screen with one as the
// song chooser would, and the line that sums up the last result. Stateless; everything it
// reads lives in GameScene and the resources.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class PlayRunner {
public:
    // The table of packaged songs, one song row per record, in the resources.
    static constexpr const char* kPackagedSongs = "songs/songs.txt";

    // Prints one line "TIME RECORD KIND TYPE" per timeline event of the game data file at
    // `path` (a path or a resource name). Returns 0, or 1 when the file is refused (logged).
    static int printTimeline(const std::string& path, std::FILE* out);

    // The rows of the packaged songs table; empty (logged) when it cannot be read.
    static std::vector<std::vector<std::string>> packagedSongs();
    // The packaged song whose game data file is named `dataFile` (field 3), or none.
    static std::optional<std::vector<std::string>> findPackagedSong(const std::string& dataFile);
    // Switches to the play screen with that song's row; false with `reason` when there is no
    // such song or the play screen refuses it (it then shows the song chooser).
    static bool enterPackagedSong(const std::string& dataFile, std::string& reason);

    // "result: score=N max_combo=N misses=N medals=G,C,H win=0|1 notes=N" for the last result
    // made in this process, or "result: none".
    static std::string resultLine();
};

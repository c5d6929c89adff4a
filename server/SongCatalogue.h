#pragma once
// The songs the server offers: the packaged songs ("songs.txt", the rows that come with the
// game) and the server's own songs ("server_songs.txt"), both in the content folder with
// their music and game data files. Loaded once at start; immutable afterwards, so every
// request thread reads it without a lock.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vonaro::server {

struct Song {
    std::string id;        // sent back by the client as song_id
    std::string title;
    std::string musicFile;
    std::string dataFile;
    std::string subtitle;
    std::string kind;      // "5": packaged with the game; "0": downloaded from the server
    int64_t noteCeiling = 0;  // no game of this song can have a longer combo or more misses
};

class SongCatalogue {
public:
    // The catalogue files of a content folder, in the order they are read: the packaged
    // songs' rows, then the server's own (the ones `vonaro-server songs` edits).
    static constexpr const char* kPackagedFile = "songs.txt";
    static constexpr const char* kServerFile = "server_songs.txt";
    // A row: id|title|music file|data file|subtitle|best score|best combo|fewest misses|
    // grade medal|combo medal|hit medal|kind, rows joined by "#".
    static constexpr size_t kSongFields = 12;
    using Row = std::vector<std::string>;

    // The rows of the catalogue file at `path` (none when it does not exist); nullopt with
    // `error` set when a row does not have kSongFields fields.
    static std::optional<std::vector<Row>> readRows(const std::string& path, std::string& error);
    // Reads the catalogue files of `folder`; nullopt with `error` set when a row or a file
    // is missing or malformed.
    static std::optional<SongCatalogue> load(const std::string& folder, std::string& error);
    // The note ceiling of a game data file's text: every note event counted at its largest
    // (a slider is two notes), one key note per section and five combo steps per spinner.
    // -1 when the text is not a game data file.
    static int64_t noteCeiling(const std::string& dataText);

    [[nodiscard]] const std::vector<Song>& songs() const { return songs_; }
    [[nodiscard]] const Song* find(const std::string& id) const;
    [[nodiscard]] const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::vector<Song> songs_;
};

}  // namespace vonaro::server

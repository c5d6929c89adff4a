#pragma once
// The fields of a song row: a row of the server's song table (MyHttpUtils::songDatas) or of
// the packaged songs' table (PlayRunner::packagedSongs). The chooser, the play screen, the
// hosts and the server's replay check read rows by these.

#include <cstddef>

namespace SongRow {

constexpr std::size_t kFieldCount = 12;
constexpr std::size_t kId = 0;
constexpr std::size_t kTitle = 1;
constexpr std::size_t kMusicFile = 2;
constexpr std::size_t kDataFile = 3;
constexpr std::size_t kSecondLine = 4;
// Best score, best combo and fewest misses; then the three medals.
constexpr std::size_t kFirstValue = 5;
constexpr std::size_t kFirstMedal = 8;
constexpr std::size_t kKind = 11;
// The kind of a song packaged with the game: its files are in the resources' songs/ folder.
constexpr const char* kPackagedKind = "5";

}  // namespace SongRow

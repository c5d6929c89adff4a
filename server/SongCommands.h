#pragma once
// The server's commands on its songs, run instead of serving:
//   vonaro-server songs list [settings]
//   vonaro-server songs add --music FILE --data FILE --title TEXT [--subtitle TEXT] [settings]
//   vonaro-server songs remove ID [settings]
// The settings (--content) name the content folder as they do for serving. They edit only
// the server's own songs (server_songs.txt); the packaged songs come with the game.
//
// add refuses, before anything is written, what the game or the server would refuse: a game
// data file the game's parser rejects or that exceeds its limits, a music file that is not mp3
// or wav by its first bytes (or named against its kind), a file name that is not a plain
// one, a name some row or file already uses, sizes over the limits, a title with the
// catalogue's separators. It copies both files in (temporary file, then a link that fails
// on an existing name) and writes the catalogue to a temporary file renamed over the old
// one, under a lock (server_songs.txt.lock) that makes concurrent commands wait their turn.
// The new song takes the next id above every id ever used, removed ones included.
//
// remove takes the row out and keeps it in removed_songs.txt, with its files left in the
// folder: the players' grades of the song stay in the database and its id is never given
// again. A running server reads the catalogue at start: a restart serves the change.

#include <string>
#include <vector>

#include "ServerOptions.h"

namespace vonaro::server {

class SongCommands {
public:
    // Largest music file accepted (the server's songs are a few MB; a long one at a high
    // bit rate stays well under it).
    static constexpr long long kMaxMusicBytes = 64LL * 1024 * 1024;
    // Title and subtitle, each: the chooser shows one line of either.
    static constexpr size_t kMaxTitleBytes = 96;
    // File names: letters, digits, ".", "-", "_", not starting with "."; the game puts them
    // in a resource address as they stand.
    static constexpr size_t kMaxFileNameBytes = 100;
    static constexpr const char* kRemovedFile = "removed_songs.txt";

    // True when `args` start with "songs".
    static bool isCommand(const std::vector<std::string>& args);
    // Runs the command of `args`; the exit status (0, 1 when refused or failed, 2 for bad
    // arguments), having printed what happened (listings on standard output, refusals on
    // standard error).
    static int run(const std::vector<std::string>& args, const ServerOptions::Environment& environment,
                   const std::string& builtInContent);
};

}  // namespace vonaro::server

#pragma once
// The web leaderboard: plain server-made HTML pages (no script) of what the game's screens
// show, with the game's own texts (SystemTexts), ranks (RankOrder: 1, 2, 2, 4) and the
// catalogue's song titles.
//
//   GET /board              today's board (the game's 今日排行), top kRows players
//   GET /board?day=total    the all-time board (总排行)
//   GET /players/ID         a player: nickname, the server's avatar picture, total and today
//                           scores, best score, combo and misses per song played, medals
//   GET /songs/ID           a song of the catalogue: its top kRows players by best score
//
// Every page links to the boards; rows link to players and songs. Every text from outside
// (nicknames, titles) goes through HtmlPage::escape. A player's host id, coin and key never
// appear. Unknown ids and paths answer 404. Reads the storage on every request; safe from
// any request thread (borrows the storage and catalogue, which outlive it).

#include <functional>
#include <string>

#include "HttpMessage.h"
#include "SongCatalogue.h"
#include "Storage.h"

namespace vonaro::server {

class WebPages {
public:
    // Rows of a board or a song's page: the game's rank list shows 50.
    static constexpr size_t kRows = 50;

    using DayClock = std::function<int64_t()>;
    WebPages(Storage& storage, const SongCatalogue& catalogue, DayClock today);

    // True for the paths above (any query).
    static bool handles(const std::string& path);
    // The page of `request`; `storageFailed` is set when the database failed (answered 500
    // with a generic page, the database's words on standard error only).
    HttpResponse serve(const HttpRequest& request, bool& storageFailed) const;

private:
    HttpResponse page(const HttpRequest& request) const;
    HttpResponse board(Board which) const;
    HttpResponse player(int64_t id) const;
    HttpResponse song(const Song& song) const;
    // The rows of a ranking: rank, the player's name (a link), score under `scoreCaption`.
    static std::string rankTable(const std::vector<RankEntry>& entries, const std::string& scoreCaption);
    std::string songList() const;

    Storage& storage_;
    const SongCatalogue& catalogue_;
    DayClock today_;
};

}  // namespace vonaro::server

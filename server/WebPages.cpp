#include "WebPages.h"

#include <cstdio>
#include <optional>
#include <unordered_map>

#include "AnswerWriter.h"
#include "FormDecoder.h"
#include "HtmlPage.h"
#include "RankOrder.h"
#include "SystemTexts.h"

namespace vonaro::server {
namespace {

const std::string kPlayers = "/players/";
const std::string kSongs = "/songs/";

// The game's display texts by number (server/SystemTexts.cpp).
std::string text(size_t number) {
    return std::string(SystemTexts::all().at(number));
}
constexpr size_t kTotalCaption = 0;      // 总分
constexpr size_t kTodayCaption = 1;      // 今日得分
constexpr size_t kBoards = 2;            // 排行榜
constexpr size_t kTodayBoard = 12;       // 今日排行
constexpr size_t kTotalBoard = 13;       // 总排行
constexpr size_t kBestScore = 16;        // 最高分
constexpr size_t kBestCombo = 17;        // 最大连击
constexpr size_t kFewestMisses = 18;     // 最少失误
constexpr size_t kEmptyBoard = 30;       // 排行榜暂时没有成绩
constexpr const char* kMedalCaption = "奖牌";  // the result panel's medal row
constexpr const char* kSongsCaption = "歌曲";

// A game id: 1 to 15 digits, nothing else.
std::optional<int64_t> idOf(const std::string& text) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int64_t id = std::stoll(text);
    return id >= 1 ? std::optional<int64_t>(id) : std::nullopt;
}

HttpResponse html(int status, const std::string& title, const std::string& body) {
    HttpResponse response;
    response.status = status;
    response.contentType = "text/html; charset=utf-8";
    response.body = HtmlPage::document(title, body);
    return response;
}

std::string navigation() {
    return "<nav><a href=\"/board\">" + HtmlPage::escape(text(kTodayBoard)) + "</a><a href=\"/board?day=total\">" +
           HtmlPage::escape(text(kTotalBoard)) + "</a></nav>\n";
}

HttpResponse notFound() {
    return html(404, "404", navigation() + "<p class=\"empty\">404: not found</p>\n");
}

std::string playerLink(int64_t id, const std::string& nickname) {
    return "<a href=\"/players/" + std::to_string(id) + "\">" + HtmlPage::escape(nickname) + "</a>";
}

std::string songLink(const Song& song) {
    return "<a href=\"/songs/" + HtmlPage::escape(song.id) + "\">" + HtmlPage::escape(song.title) + "</a>";
}

// A medal level as the result panel shows it: 0 gold, 1 silver, 2 bronze, 3 none.
std::string medal(int64_t level, size_t kind) {
    static const char* const kNames[] = {"金", "银", "铜", "—"};
    const int64_t shown = level >= 0 && level <= 2 ? level : 3;
    return "<span class=\"medal m" + std::to_string(shown) + "\" title=\"" + HtmlPage::escape(text(kind)) + "\">" +
           kNames[shown] + "</span>";
}

}  // namespace

WebPages::WebPages(Storage& storage, const SongCatalogue& catalogue, DayClock today)
    : storage_(storage), catalogue_(catalogue), today_(std::move(today)) {}

bool WebPages::handles(const std::string& path) {
    return path == "/board" || path.compare(0, kPlayers.size(), kPlayers) == 0 ||
           path.compare(0, kSongs.size(), kSongs) == 0;
}

HttpResponse WebPages::serve(const HttpRequest& request, bool& storageFailed) const {
    try {
        return page(request);
    } catch (const StorageError& error) {
        storageFailed = true;
        std::fprintf(stderr, "vonaro-server: storage failure: %s\n", AnswerWriter::cleanText(error.what()).c_str());
        return html(500, "500", "<p>storage failure: the page could not be made; try again</p>\n");
    }
}

HttpResponse WebPages::page(const HttpRequest& request) const {
    if (request.path == "/board") {
        const auto query = FormDecoder::decode(request.query);
        const auto day = query.fields ? query.fields->find("day") : std::nullopt;
        if (!query.fields || (day && *day != "total" && *day != "today")) return notFound();
        return board(day && *day == "total" ? Board::Total : Board::Today);
    }
    if (request.path.compare(0, kPlayers.size(), kPlayers) == 0) {
        const auto id = idOf(request.path.substr(kPlayers.size()));
        return id ? player(*id) : notFound();
    }
    const Song* found = catalogue_.find(request.path.substr(kSongs.size()));
    return found != nullptr ? song(*found) : notFound();
}

std::string WebPages::rankTable(const std::vector<RankEntry>& entries, const std::string& scoreCaption) {
    if (entries.empty()) return "<p class=\"empty\">" + HtmlPage::escape(text(kEmptyBoard)) + "</p>\n";
    const std::vector<int64_t> ranks = RankOrder::ranks(entries);
    std::string out = "<table>\n<thead><tr><th class=\"n\">#</th><th></th><th class=\"n\">" +
                      HtmlPage::escape(scoreCaption) + "</th></tr></thead>\n<tbody>\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        out += "<tr><td class=\"n\">" + std::to_string(ranks[i]) + "</td><td>" +
               playerLink(entries[i].playerId, entries[i].nickname) + "</td><td class=\"n\">" +
               std::to_string(entries[i].score) + "</td></tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

std::string WebPages::songList() const {
    std::string out = "<h2>" + std::string(kSongsCaption) + "</h2>\n<ul>\n";
    for (const Song& song : catalogue_.songs()) {
        out += "<li>" + songLink(song) + " <small>" + HtmlPage::escape(song.subtitle) + "</small></li>\n";
    }
    return out + "</ul>\n";
}

HttpResponse WebPages::board(Board which) const {
    const bool today = which == Board::Today;
    const std::string title = text(today ? kTodayBoard : kTotalBoard);
    const std::string body = navigation() + "<h1>" + HtmlPage::escape(title) + "</h1>\n" +
                             rankTable(storage_.top(which, today_(), kRows), text(today ? kTodayCaption : kTotalCaption)) +
                             songList();
    return html(200, title + " · " + text(kBoards), body);
}

HttpResponse WebPages::player(int64_t id) const {
    const auto found = storage_.player(id, today_());
    const auto bests = found ? storage_.bests(id) : std::nullopt;
    if (!found || !bests) return notFound();
    std::unordered_map<std::string, const SongBest*> bySong;
    for (const SongBest& best : *bests) bySong.emplace(best.songId, &best);
    std::string body = navigation() + "<h1><img class=\"avatar\" src=\"/vonaro/avatar?id=" + std::to_string(id) +
                       "\" alt=\"\"> " + HtmlPage::escape(found->nickname) + "</h1>\n<p>" +
                       HtmlPage::escape(text(kTotalCaption)) + " " + std::to_string(found->totalScore) + " · " +
                       HtmlPage::escape(text(kTodayCaption)) + " " + std::to_string(found->todayScore) + "</p>\n";
    if (!bests->empty()) {
        body += "<table>\n<thead><tr><th></th><th class=\"n\">" + HtmlPage::escape(text(kBestScore)) +
                "</th><th class=\"n\">" + HtmlPage::escape(text(kBestCombo)) + "</th><th class=\"n\">" +
                HtmlPage::escape(text(kFewestMisses)) + "</th><th>" + kMedalCaption + "</th></tr></thead>\n<tbody>\n";
        for (const Song& song : catalogue_.songs()) {
            const auto best = bySong.find(song.id);
            if (best == bySong.end()) continue;
            const SongBest& b = *best->second;
            body += "<tr><td>" + songLink(song) + "</td><td class=\"n\">" + std::to_string(b.score) +
                    "</td><td class=\"n\">" + std::to_string(b.combo) + "</td><td class=\"n\">" +
                    std::to_string(b.misses) + "</td><td class=\"medals\">" + medal(b.medalGrade, kBestScore) +
                    medal(b.medalCombo, kBestCombo) + medal(b.medalHit, kFewestMisses) + "</td></tr>\n";
        }
        body += "</tbody>\n</table>\n";
    }
    return html(200, found->nickname + " · " + text(kBoards), body);
}

HttpResponse WebPages::song(const Song& song) const {
    const std::string body = navigation() + "<h1>" + HtmlPage::escape(song.title) + "</h1>\n<p>" +
                             HtmlPage::escape(song.subtitle) + "</p>\n" +
                             rankTable(storage_.songTop(song.id, kRows), text(kBestScore));
    return html(200, song.title + " · " + text(kBoards), body);
}

}  // namespace vonaro::server

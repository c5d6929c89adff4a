#pragma once
// The game server request client and the tables its answers fill. One instance for the
// process (shareMyHttpUtils, never freed); it is the response target of every server request
// and holds no per-request state. sendRequest posts the shared RequestBean to
// GAME_SERVER_BASE + "/vonaro/vonaro_api.php" tagged with the call number; the answer comes
// back on the render thread to onHttpRequestCompleted, which parses it (AnswerParser) into
// the table of that call, sets NetDatas::retValue and raises s_pIsThreadEnd, the flag the
// waiting screen polls (BaseLayer's request poll). Only the answer to the request sent last
// does so: a screen waits for its latest request, and an earlier request's answer (a grade
// still on its way when the player asks for the song list) fills its table and ends no wait.
// The tables live for the whole process; the parser only appends to them.
//
// split() is also the cutter of the "#"/"|" grammar shared by game data files and the
// host's friend text.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "ground/StringTable.h"

namespace engine {
class HttpClient;
class HttpRequest;
class HttpResponse;
}  // namespace engine

class MyHttpUtils : public engine::Ref {
public:
    static constexpr const char* kApiPath = "/vonaro/vonaro_api.php";

    static MyHttpUtils* shareMyHttpUtils();

    // Posts the shared request record's text, tagged with its api number, and lowers
    // s_pIsThreadEnd until this request's own answer. The record may be refilled as soon as
    // this returns.
    void sendRequest();
    // The request sendRequest sends for the shared record as it is now: POST to the API
    // endpoint, body the record's text, tag its api number in decimal, answer to this client.
    [[nodiscard]] engine::RefPtr<engine::HttpRequest> makeRequest();
    // The response handler of every request sent by sendRequest (render thread).
    void onHttpRequestCompleted(engine::HttpClient* sender, engine::HttpResponse* response);

    // The fields of `text` cut at every occurrence of `separator`. Empty fields stay, a text
    // without separator is one field, an empty text gives one empty field, and a trailing
    // separator gives a last empty field ("a#" -> "a", "").
    static std::vector<std::string> split(const std::string& text, const std::string& separator);

    // False from the moment a request is handed to the HTTP client until its answer (or its
    // failure) has been processed.
    static bool s_pIsThreadEnd;

    static StringTable todayDatas;            // api 4: today's ranking
    static StringTable totalDatas;            // api 5: the all-time ranking
    static StringTable songDatas;             // api 6: the player's songs
    static StringTable friendListDatas;       // api 7: friends who play
    static StringTable friendRecommandDatas;  // api 8: recommended players
    static StringTable userSongDatas;         // api 18: one friend's song results
    static StringTable bestReplayDatas;       // api 21: score and replay (ReplayText) of a best game
    static StringTable gameTicketDatas;       // api 22: a game ticket's id and seed (GameTicket)
    static StringTable friendInfoDatas;       // assembled by the friend list screen, never parsed

private:
    // Logs the answer and parses it into its call's table; false for a failed request or an
    // answer the parser refuses.
    static bool takeAnswer(engine::HttpResponse* response);

    static unsigned lastSentSerial;  // of the request sendRequest sent last (render thread)

protected:
    friend struct engine::RefFactory;
    MyHttpUtils() = default;
};

#pragma once
// Every call the game sends to its server, each filling the shared request record
// (RequestBean::shareBean) with its number and its form text. Values are percent-encoded
// (FormText); texts have no length limit. A screen prepares one of these, empties the table
// the answer is appended to where it wants only the new answer, and then calls its base
// layer's sendRequest(). The player's own calls carry the player's key (field "key").

#include <string>

class RequestCatalog {
public:
    RequestCatalog() = delete;

    // api 0, "api=A".
    static void prepareProbe();
    // api 1, the display texts.
    static void prepareSysData();
    // api 2, registration with the host identity, with the player's key for this server and
    // the host's assertion when there are (fields "key" and "assertion"; docs/net.md).
    static void prepareUserId(long long qexUid, const std::string& nickname, const std::string& avatarUrl,
                              long long qexCoin, const std::string& key = {}, const std::string& assertion = {});
    // api 3, the user row of game server id `uid`. This and api 6 and 20, the player's own
    // calls, carry the player's key (PlayerKeyStore::current) when there is one.
    static void prepareUserInfo(const std::string& uid);
    // api 4 and 5, today's and the all-time ranking.
    static void prepareTodayRank();
    static void prepareTotalRank();
    // api 6, the player's songs.
    static void prepareUserSongs(const std::string& uid);
    // api 7, friends who play among `friendIds` (host ids joined with "|").
    static void prepareFriendList(const std::string& friendIds);
    // api 7 as the friends hub sends it, with "&page=1&page_size=2" behind the ids.
    static void prepareFriendListFirstPage(const std::string& friendIds);
    // api 8, players recommended to one whose friends are `friendIds` (joined with "|").
    static void prepareRecommandList(const std::string& friendIds);
    // api 18, the song results of the friend with game server id `uid`.
    static void prepareFriendInfo(const std::string& uid);
    // api 20, a finished game's grade, with its replay (field "replay") when it has one.
    struct Grade {
        std::string uid;
        std::string songId;
        long long maxScore = 0;
        long long maxCombo = 0;
        long long minMiss = 0;
        long long medalGrade = 0;
        long long medalCombo = 0;
        long long medalHit = 0;
        std::string replay;  // the game's replay as ReplayText; sent only when not empty
        std::string ticket;  // the id of the game's ticket (api 22); sent only when not empty
    };
    static void prepareSaveGrade(const Grade& grade);
    // api 21, the replay of the best game of player `uid` on song `songId`.
    static void prepareBestReplay(const std::string& uid, const std::string& songId);
    // api 22, a ticket for a ranked game of player `uid` on song `songId`.
    static void prepareGameTicket(const std::string& uid, const std::string& songId);
};

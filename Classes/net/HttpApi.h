#pragma once
// The number of a game server call. It travels with the request as its tag (decimal text)
// and chooses how the answer is parsed. Numbers 9 to 17 and 19 are reserved: never sent,
// never parsed.

enum class HttpApi : int {
    Probe = 0,          // "api=A": answers the probe text cut out of every later answer
    SysData = 1,        // the display texts
    UserId = 2,         // registration: the player's game server id
    UserInfo = 3,       // the player's user row
    TodayRank = 4,      // today's ranking
    TotalRank = 5,      // the all-time ranking
    UserSongs = 6,      // the player's songs
    FriendList = 7,     // friends who play
    RecommandList = 8,  // players recommended as friends
    FriendInfo = 18,    // one friend's song results
    SaveGrade = 20,     // save a game's grade; nothing is parsed
    BestReplay = 21,    // the replay of a player's best game on a song
    GameTicket = 22,    // a ranked game's ticket: its id and note placement seed
};

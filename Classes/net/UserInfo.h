#pragma once
// The player's user row as the game server knows it. A holder of static members only; the
// table starts empty and lives until the process ends. Row 0 holds, after registration, the
// game server id alone; after the user info request: 0 game server id, 1 host account id,
// 2 nickname, 5 avatar address, 8 total score.

#include "ground/StringTable.h"

class UserInfo {
public:
    UserInfo() = delete;

    static constexpr size_t kGameIdColumn = 0;
    static constexpr size_t kTotalScoreColumn = 8;

    static StringTable userInfo;

    // The player's game server id, or an empty text before registration.
    static std::string gameId();
};

#pragma once
// The player's host friends, sorted into those who play the game and those who do not, and
// the id lists the friends screens send. A holder of static members only; the friends hub
// fills the tables from the host friend text and they live until the process ends.
//
// A host friend record, as kept here, always has kFieldCount fields: 0 host account id,
// 1 nickname, 2 avatar address, 3 "1" when the friend plays the game.

#include <string>

#include "ground/StringTable.h"

class FriendInfo {
public:
    FriendInfo() = delete;

    static constexpr size_t kIdField = 0;
    static constexpr size_t kPlaysField = 3;
    static constexpr size_t kFieldCount = 4;
    static constexpr const char* kPlays = "1";
    // Friends per friend list request and per invitation page.
    static constexpr size_t kPageSize = 5;

    static StringTable friendsInGame;
    static StringTable friendsOutGame;

    // Replaces both tables with the records of `hostText` ("#" between records, "|" between
    // fields). A record whose field 3 is "1" goes to friendsInGame, any other to
    // friendsOutGame; a record with fewer than four fields is padded with empty fields (so it
    // counts as not playing) and one without an id is skipped.
    static void sortFriends(const std::string& hostText);

    // Field 0 of the records [first, first + count) of `table` that exist, joined with "|";
    // empty when none does.
    static std::string joinIds(const StringTable& table, size_t first, size_t count);
};

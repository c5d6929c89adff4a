#pragma once
// The player's key for the game server: the secret the server issues at registration (in the
// answer's second field) and wants back with every call that is the player's own (user info,
// songs, grade saves; RequestCatalog adds it). Kept in the user defaults, one entry per
// server address and host account ("player_key SERVER HOST_ID"), so a key is only ever sent
// to the server that issued it. Never logged. Render thread only; static members only.

#include <string>

#include "ground/StringTable.h"

class PlayerKeyStore {
public:
    PlayerKeyStore() = delete;

    static constexpr size_t kIssuedKeyColumn = 1;

    // The key kept for host account `hostUid` on the current server; empty when none.
    static std::string stored(long long hostUid);
    // After the registration answer: keeps the key it issued (and takes it out of the id
    // row, so that no table or state dump holds it), else goes on with the stored one. The
    // player's key from then on is current().
    static void adopt(long long hostUid, StringTable& idAnswer);
    // Makes the key kept for `hostUid` the one the player's own calls carry.
    static void useStored(long long hostUid);
    // The key the player's own calls carry this session; empty before registration.
    static const std::string& current();
    // Forgets the session's key (the next registration sets it again).
    static void reset();

private:
    static std::string entryName(long long hostUid);
    static std::string current_;
};

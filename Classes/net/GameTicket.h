#pragma once
// A ranked game's ticket from the game server (api 22, HTTP_GET_GAME_TICKET): its id, sent
// back with the game's grade, and the seed the game's note placement starts from (the 48-bit
// state of lrand48, as Replay::randomState records it). Plain value.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GameTicket {
    std::string id;
    std::array<uint16_t, 3> seed{};

    // The ticket of an answer row: the id (32 hex digits) and the seed (12 hex digits, the
    // three 16-bit words in order); none when the row is not one.
    static std::optional<GameTicket> fromRow(const std::vector<std::string>& row);
};

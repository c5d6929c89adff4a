#pragma once
// The grade a finished game sends to the game server (api 20): the player's game server id,
// the song, the result's six numbers, the ranked game's ticket and the game's replay as
// ReplayText. A replay too long for the server's field (ReplayText::kMaxTextBytes) is left
// out with a warning, so the grade goes alone, as to a server without replay checks.

#include <optional>
#include <string>

#include "net/GameTicket.h"
#include "net/RequestCatalog.h"
#include "play/PlayResult.h"

struct Replay;

namespace GradeRequest {

// The grade of player `uid`'s game of `record` on song `songId`; with the ticket's id and the
// replay when given.
RequestCatalog::Grade of(const std::string& uid, const std::string& songId, const ResultRecord& record,
                         const std::optional<GameTicket>& ticket = std::nullopt, const Replay* replay = nullptr);

}  // namespace GradeRequest

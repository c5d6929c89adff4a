#include "play/GradeRequest.h"

#include <utility>

#include "engine/base/Log.h"
#include "replay/Replay.h"
#include "replay/ReplayText.h"

namespace GradeRequest {

RequestCatalog::Grade of(const std::string& uid, const std::string& songId, const ResultRecord& record,
                         const std::optional<GameTicket>& ticket, const Replay* replay) {
    RequestCatalog::Grade grade;
    grade.uid = uid;
    grade.songId = songId;
    grade.maxScore = record.score;
    grade.maxCombo = record.maxCombo;
    grade.minMiss = record.misses;
    grade.medalGrade = record.gradeMedal;
    grade.medalCombo = record.comboMedal;
    grade.medalHit = record.hitMedal;
    if (ticket) grade.ticket = ticket->id;
    if (replay) {
        std::string text = ReplayText::encode(replay->encode());
        // Too long for the server's field: the grade goes alone, as to a server without checks.
        if (text.size() <= ReplayText::kMaxTextBytes) grade.replay = std::move(text);
        else engine::logWarning("GameScene: the replay (%zu bytes as text) is too long to go with the grade", text.size());
    }
    return grade;
}

}  // namespace GradeRequest

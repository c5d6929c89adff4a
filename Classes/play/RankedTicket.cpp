#include "play/RankedTicket.h"

#include <utility>

#include "engine/base/Log.h"
#include "net/MyHttpUtils.h"
#include "net/NetDatas.h"
#include "net/RequestCatalog.h"
#include "net/SongRow.h"
#include "replay/Replay.h"
#include "replay/ReplayRecorder.h"

bool RankedTicket::wanted(const std::string& uid, bool watching, int useSdk, bool haveSong) const {
    return !uid.empty() && !watching && useSdk == 0 && !ticket_ && !waiting_ && haveSong;
}

bool RankedTicket::ask(const std::string& uid, bool watching, int useSdk, const StringTable& songRows) {
    if (!wanted(uid, watching, useSdk, !songRows.empty())) return false;
    MyHttpUtils::gameTicketDatas.clear();
    RequestCatalog::prepareGameTicket(uid, songRows[0][SongRow::kId]);
    asked();
    return true;
}

void RankedTicket::takeAnswer(ReplayRecorder& recorder) {
    const bool untouched = Replay::randomGeneratorState() == recorder.randomState();
    if (const auto& taken = take(NetDatas::retValue, MyHttpUtils::gameTicketDatas, untouched)) {
        Replay::setRandomGeneratorState(taken->seed);
        recorder.setRandomState(taken->seed);
    }
}

const std::optional<GameTicket>& RankedTicket::take(int retValue, const StringTable& rows, bool generatorUntouched) {
    waiting_ = false;
    const auto answered = retValue == 0 && !rows.empty() ? GameTicket::fromRow(rows[0]) : std::nullopt;
    if (!answered) {
        engine::log("GameScene: no game ticket from the server; the game is not ranked");
    } else if (!generatorUntouched) {
        // Exact: only while the generator is where the recording says it started.
        engine::log("GameScene: the game ticket came after the first note; the game is not ranked");
    } else {
        ticket_ = answered;
    }
    return ticket_;
}

std::optional<GameTicket> RankedTicket::spend() { return std::exchange(ticket_, std::nullopt); }

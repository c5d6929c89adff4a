#pragma once
// A ranked game's ticket (api 22) as the play screen holds it. It is wanted on entering (and
// on a restart after the grade went) by a registered player of the plain variant with a song,
// when none is held or asked for, never while a replay is watched. The answer's ticket is
// taken only while nothing has drawn from the random generator since the recording began (its
// seed must place every note of the game); otherwise, or without a ticket in the answer, the
// game stays unranked, logged. It is held until the grade that spends it. Plain value.

#include <optional>
#include <string>

#include "ground/StringTable.h"
#include "net/GameTicket.h"

class ReplayRecorder;

class RankedTicket {
public:
    [[nodiscard]] bool wanted(const std::string& uid, bool watching, int useSdk, bool haveSong) const;
    void asked() { waiting_ = true; }
    // When wanted for the song of `songRows`: the ticket request (api 22) is prepared, for the
    // caller to send, and the answer awaited. True when it was prepared.
    bool ask(const std::string& uid, bool watching, int useSdk, const StringTable& songRows);
    // The answer came (NetDatas::retValue and the answer's rows); `generatorUntouched`: the
    // generator is still where the recording began. The ticket taken, or none.
    const std::optional<GameTicket>& take(int retValue, const StringTable& rows, bool generatorUntouched);
    // The answer of the request `ask` prepared (NetDatas::retValue, MyHttpUtils::gameTicketDatas):
    // a ticket taken while the generator is where `recorder`'s recording began gives its seed
    // to the generator and to the recording.
    void takeAnswer(ReplayRecorder& recorder);
    // The ticket for the grade, which spends it.
    std::optional<GameTicket> spend();

    [[nodiscard]] const std::optional<GameTicket>& held() const { return ticket_; }
    [[nodiscard]] bool waiting() const { return waiting_; }

private:
    std::optional<GameTicket> ticket_;
    bool waiting_ = false;
};

#include "play/CountDown.h"

CountDown::Tick CountDown::tick(bool paused, bool waitingForTicket) {
    if (paused) return {};
    if (shown == kSteps) return {waitingForTicket ? Next::Wait : Next::Start, shown};
    return {Next::Show, shown++};
}

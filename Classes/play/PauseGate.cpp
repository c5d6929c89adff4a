#include "play/PauseGate.h"

bool PauseGate::menuOpens() {
    if (!allowed_ || paused_) return false;
    allowed_ = false;
    return true;
}

void PauseGate::showResult() {
    allowed_ = false;
    resultShown_ = true;
}

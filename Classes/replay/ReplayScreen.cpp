/*
 * Keeps the watching flag in a function-local static that starts out false.
 */
#include "replay/ReplayScreen.h"

namespace {

bool& watchingFlag() {
    static bool watching = false;
    return watching;
}

}  // namespace

void ReplayScreen::setWatching(bool watching) { watchingFlag() = watching; }

bool ReplayScreen::isWatching() { return watchingFlag(); }

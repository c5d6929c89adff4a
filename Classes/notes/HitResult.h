#pragma once
// The outcome a note reports to the play screen.

enum class HitResult : int {
    HIT = 1,          // touched in order
    MISS = 2,         // never touched; every note starts with it
    ORDER_ERROR = 3,  // touched while a note with a higher id had already been hit
};

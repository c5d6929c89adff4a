#pragma once
// The game's screen table: every screen by its number (SceneId), the one place that names
// the screens of every layer (play, screens, friends). GameHost hands it to GameApp at
// launch; a program that shows screens without launching (the tests, the picture tools, the
// replay checker) hands it over itself.

#include "ground/ScreenTable.h"

namespace GameScreens {

// The table of this build's screens; atLaunch applies the player's kept settings.
ScreenTable table();

}  // namespace GameScreens

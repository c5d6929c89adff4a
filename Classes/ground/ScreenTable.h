#pragma once
// The screens GameApp::ChangeScene can show: for each screen number (SceneId) the function
// that builds its scene, and what the launch does before the first screen. The table is made
// by the top of the game (app/GameScreens), the only file that names every screen, and handed
// to GameApp before the first screen is asked for; the layers below never name a screen of
// another layer. A null factory marks a screen this build does not contain: asking for it is
// logged and changes nothing.

#include <vector>

#include "engine/base/Ref.h"
#include "ground/StringTable.h"

namespace engine { class Scene; }

struct ScreenTable {
    using PlainFactory = engine::RefPtr<engine::Scene> (*)();
    using RowsFactory = engine::RefPtr<engine::Scene> (*)(const StringTable&);

    template <class Factory>
    struct Entry {
        int id;
        Factory factory;
    };

    std::vector<Entry<PlainFactory>> plainScreens;  // screens that take no rows
    std::vector<Entry<RowsFactory>> rowsScreens;    // screens given rows (their own copy)
    // Run by the launch once the sounds are loaded, before the first screen (the player's kept
    // settings); null: nothing.
    void (*atLaunch)() = nullptr;
};

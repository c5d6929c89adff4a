#pragma once
// Pieces the friends screens share: the title band with its title picture at the top of the
// screen, the notice label that stands in for an empty list, and the rebuild of a list that
// keeps the scroll position of the list it replaces. The screen owns what these add.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "ground/StringTable.h"

class BaseLayer;
class MyListView;

namespace FriendScreenParts {

constexpr const char* kFont = "黑体";
constexpr int kDecorationZ = 600;
// Every list of the friends screens starts here.
constexpr engine::Vec2 kListHome{70, 310};
constexpr float kListGap = 10.f;

// Adds `band` at scale 0.9 at (W/2, H − its scaled height/2 − 5) and `title` at scale 0.75
// at (W/2, H − its scaled height/2 − titleDrop), both at z 600. Returns the band's scaled
// height (0 when its picture is missing).
float addTitle(BaseLayer& screen, const std::string& band, const std::string& title, float titleDrop);

// The label of font "黑体" size 24 in (255, 232, 191) at `position`, z 600; null when it
// cannot be made.
engine::RefPtr<engine::Label> addNotice(BaseLayer& screen, const std::string& text, engine::Vec2 position);

// Puts `fresh` in the place of `slot`: sets its home position, moves it to where the old
// list stood (so the scroll position survives), removes the old list and adds the new one
// at the list z-order. Without an old list the new one stands at its home position.
void replaceList(BaseLayer& screen, engine::RefPtr<MyListView>& slot, const engine::RefPtr<MyListView>& fresh);

// The entry rule of the kept tables of the recommendation and invitation screens: the rows
// of `given` that name a host account (field 1) replace `kept` when they are more than
// `kept` holds; otherwise `kept` stays. An empty answer parses into one row of empty fields,
// which names nobody and so is never listed.
void keepLongerTable(StringTable& kept, const StringTable& given);

}  // namespace FriendScreenParts

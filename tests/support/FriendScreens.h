#pragma once
// What the friends screens' tests read and touch: the host profile they play, the rows a
// list shows, a row's button and the load-more entry, the toast's text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/director/ProfileHostBridge.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostProfile.h"
#include "ui/BaseLayer.h"
#include "ui/MyDialog.h"
#include "ui/MyListAdapter.h"
#include "ui/MyListView.h"

namespace friendstest {

// Installs the host bridge of the profile `text`; false when the text does not parse.
inline bool installProfile(const std::string& text) {
    std::string error;
    std::optional<engine::HostProfile> profile = engine::HostProfile::parse(text, error);
    if (!profile) return false;
    engine::HostBridge::install(std::make_unique<engine::ProfileHostBridge>(*profile));
    return true;
}

// Profile lines of `count` friends with ids first, first + 1, ... named F1, F2, ...
inline std::string friendLines(int first, int count, bool plays) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "friend = " + std::to_string(first + i) + " | F" + std::to_string(i + 1) + " | | " +
                 (plays ? "1" : "0") + "\n";
    return lines;
}

// The centre of `node` in design points.
inline engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

inline std::vector<MyListAdapter*> rowsOf(const MyListView& list) {
    std::vector<MyListAdapter*> rows;
    for (const auto& child : list.getChildren())
        if (auto* row = dynamic_cast<MyListAdapter*>(child.get())) rows.push_back(row);
    return rows;
}

// The list on `screen`, or null.
inline MyListView* listOn(const engine::Node& screen) {
    for (const auto& child : screen.getChildren())
        if (auto* list = dynamic_cast<MyListView*>(child.get())) return list;
    return nullptr;
}

// Field `field` of every row the list shows, in order.
inline std::vector<std::string> shownFields(const MyListView& list, size_t field) {
    std::vector<std::string> values;
    for (MyListAdapter* row : rowsOf(list)) values.push_back(field < row->getRow().size() ? row->getRow()[field] : "");
    return values;
}

// The first menu item under `node`, or null.
inline engine::MenuItem* firstItem(const engine::Node& node) {
    for (const auto& child : node.getChildren()) {
        if (auto* item = dynamic_cast<engine::MenuItem*>(child.get())) return item;
        if (engine::MenuItem* inner = firstItem(*child)) return inner;
    }
    return nullptr;
}

// The text of the toast on `screen`, or empty when none shows.
inline std::string toastText(const BaseLayer& screen) {
    std::string text;
    if (!screen.getToast()) return text;
    for (const auto& line : screen.getToast()->getLines()) text += line->getString();
    return text;
}

}  // namespace friendstest

#pragma once
// Reading the state files vonaro-headless writes with --dump: the file as JSON, and nodes of
// its scene tree.

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace e2e {

// The dump at `path`; null when the file is missing or empty.
inline nlohmann::json readDump(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().empty() ? nlohmann::json() : nlohmann::json::parse(text.str());
}

// The first node of the tree under `node` (itself included, depth first) that `match`
// accepts; null when none does.
inline nlohmann::json findNode(const nlohmann::json& node, const std::function<bool(const nlohmann::json&)>& match) {
    if (match(node)) return node;
    if (!node.contains("children")) return nullptr;
    for (const nlohmann::json& child : node["children"]) {
        nlohmann::json found = findNode(child, match);
        if (!found.is_null()) return found;
    }
    return nullptr;
}

// Whether the tree under `node` holds a node of class `name`.
inline bool hasClass(const nlohmann::json& node, const std::string& name) {
    return !findNode(node, [&](const nlohmann::json& n) { return n.value("class", "") == name; }).is_null();
}

}  // namespace e2e

#pragma once
// Writes a scene tree as JSON for tests and tools: for each node its class, tag, picture
// file and texture rectangle (where it draws a picture), text (labels), local and world
// position, world bounding box, scale, rotation, z-order, visibility, opacity and whether it
// is registered for touches, then its children in drawing order. Positions are design
// points, y up: the coordinates touches are given in. Reads the tree, changes nothing.

#include <string>

#include "engine/base/JsonWriter.h"

namespace engine {

class Node;
class TouchDispatcher;

class SceneDump {
public:
    struct Options {
        // Stripped from the front of picture paths (the resources folder), so names read as
        // "back.png" rather than absolute paths. Empty: paths as loaded.
        std::string pictureRoot;
        // Asked whether each node is a registered handler; null: no node is.
        const TouchDispatcher* touches = nullptr;
    };

    // Writes `root` and everything under it as one JSON object value.
    static void write(JsonWriter& json, const Node& root, const Options& options);
    // `root` as a JSON text.
    static std::string toJson(const Node& root, const Options& options);

    // The node's class as the program names it ("engine::Sprite", "SingleBubble").
    static std::string className(const Node& node);
};

}  // namespace engine

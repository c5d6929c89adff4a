#include "engine/nodes/SceneDump.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif

#include "engine/core/TouchDelegate.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"

namespace engine {

namespace {

void writePair(JsonWriter& json, float a, float b) { json.beginArray().value(a).value(b).endArray(); }

void writeRect(JsonWriter& json, const Rect& rect) {
    json.beginArray()
        .value(rect.origin.x)
        .value(rect.origin.y)
        .value(rect.size.width)
        .value(rect.size.height)
        .endArray();
}

// The node's content rectangle in world space (the box around its transformed corners).
Rect worldBox(const Node& node) {
    const AffineTransform toWorld = node.nodeToWorldTransform();
    const Size size = node.getContentSize();
    const Vec2 corners[] = {toWorld.apply({0, 0}), toWorld.apply({size.width, 0}),
                            toWorld.apply({0, size.height}), toWorld.apply({size.width, size.height})};
    float left = corners[0].x, right = corners[0].x, bottom = corners[0].y, top = corners[0].y;
    for (const Vec2& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        bottom = std::min(bottom, c.y);
        top = std::max(top, c.y);
    }
    return {left, bottom, right - left, top - bottom};
}

bool shownInTree(const Node& node) {
    for (const Node* n = &node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The sprite whose picture the node draws: itself, or a progress timer's sprite.
const Sprite* pictureSprite(const Node& node) {
    if (dynamic_cast<const Label*>(&node)) return nullptr;  // its texture is the rendered text
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) return sprite;
    if (const auto* timer = dynamic_cast<const ProgressTimer*>(&node)) return timer->getSprite();
    return nullptr;
}

const Texture* pictureOf(const Node& node) {
    if (const Sprite* sprite = pictureSprite(node)) return sprite->getTexture();
    if (const auto* atlas = dynamic_cast<const LabelAtlas*>(&node)) return atlas->getTexture();
    if (const auto* particles = dynamic_cast<const ParticleSystem*>(&node)) return particles->getTexture();
    return nullptr;
}

std::string pictureName(const Texture& texture, const std::string& root) {
    const std::string& name = texture.name();
    if (!root.empty() && name.size() > root.size() && name.compare(0, root.size(), root) == 0)
        return name.substr(root.size());
    return name;
}

void writePicture(JsonWriter& json, const Node& node, const SceneDump::Options& options) {
    const Texture* texture = pictureOf(node);
    if (texture && !texture->name().empty()) json.key("picture").value(pictureName(*texture, options.pictureRoot));
    const Sprite* sprite = pictureSprite(node);
    if (sprite && texture) {
        json.key("textureRect");
        writeRect(json, sprite->getTextureRect());
    }
}

void writeText(JsonWriter& json, const Node& node) {
    if (const auto* label = dynamic_cast<const Label*>(&node)) json.key("text").value(label->getString());
    if (const auto* atlas = dynamic_cast<const LabelAtlas*>(&node)) json.key("text").value(atlas->getString());
}

// "targeted", "standard" or "" when the node is no registered handler.
std::string touchKind(const Node& node, const TouchDispatcher* touches) {
    if (!touches) return {};
    const auto* targeted = dynamic_cast<const TargetedTouchDelegate*>(&node);
    if (targeted && touches->hasDelegate(targeted)) return "targeted";
    const auto* standard = dynamic_cast<const StandardTouchDelegate*>(&node);
    if (standard && touches->hasDelegate(standard)) return "standard";
    return {};
}

void writeNode(JsonWriter& json, const Node& node, const SceneDump::Options& options) {
    json.beginObject();
    json.key("class").value(SceneDump::className(node));
    json.key("tag").value(node.getTag());
    writePicture(json, node, options);
    writeText(json, node);
    json.key("position");
    writePair(json, node.getPositionX(), node.getPositionY());
    const Vec2 world = node.convertToWorldSpaceAR({0, 0});
    json.key("world");
    writePair(json, world.x, world.y);
    json.key("box");
    writeRect(json, worldBox(node));
    json.key("scale");
    writePair(json, node.getScaleX(), node.getScaleY());
    json.key("rotation").value(node.getRotation());
    json.key("z").value(node.getZOrder());
    json.key("visible").value(node.isVisible());
    json.key("shown").value(shownInTree(node));
    json.key("opacity").value(static_cast<int>(node.getOpacity()));
    const std::string touch = touchKind(node, options.touches);
    json.key("touch").value(!touch.empty());
    if (!touch.empty()) json.key("touchKind").value(touch);
    if (const auto* timer = dynamic_cast<const ProgressTimer*>(&node))
        json.key("percentage").value(timer->getPercentage());
    json.key("children").beginArray();
    for (const auto& child : node.getChildren()) writeNode(json, *child, options);
    json.endArray();
    json.endObject();
}

}  // namespace

void SceneDump::write(JsonWriter& json, const Node& root, const Options& options) { writeNode(json, root, options); }

std::string SceneDump::toJson(const Node& root, const Options& options) {
    JsonWriter json;
    write(json, root, options);
    return json.str();
}

std::string SceneDump::className(const Node& node) {
    const char* mangled = typeid(node).name();
#if defined(__GNUC__)
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    if (status == 0 && readable) return readable.get();
#endif
    return mangled;
}

}  // namespace engine

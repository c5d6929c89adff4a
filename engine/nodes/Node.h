#pragma once
// The scene-graph node. A parent holds its children (RefPtr); `getParent` is non-owning.
// Position is the anchor point's place in the parent (design points, y up); rotation is
// clockwise degrees; scale per axis. Children draw by z-order, then in the order they were
// added; negative z draws before the parent's own picture. Actions and timers of a node run
// only while it is in the running scene (between onEnter and onExit).

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/actions/ActionTarget.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Scheduler.h"

namespace engine {

class Action;
class ActionManager;
class Canvas;
class Touch;

class Node : public ActionTarget {
public:
    static constexpr int kInvalidTag = -1;

    static RefPtr<Node> create();
    ~Node() override;

    // Second construction phase; subclasses build their children here.
    virtual bool init() { return true; }

    // --- hierarchy -------------------------------------------------------------------
    virtual void addChild(const RefPtr<Node>& child, int zOrder, int tag);
    void addChild(const RefPtr<Node>& child, int zOrder) { addChild(child, zOrder, child ? child->getTag() : kInvalidTag); }
    void addChild(const RefPtr<Node>& child) { addChild(child, child ? child->getZOrder() : 0); }
    // Removes `child`; with `cleanup` its actions and timers (and its children's) stop.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int zOrder);
    [[nodiscard]] Node* getParent() const { return parent_; }
    [[nodiscard]] const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    [[nodiscard]] size_t getChildrenCount() const { return children_.size(); }
    [[nodiscard]] Node* getChildByTag(int tag) const;

    // --- properties ------------------------------------------------------------------
    void setPosition(Vec2 p) override { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    [[nodiscard]] Vec2 getPosition() const override { return position_; }
    [[nodiscard]] float getPositionX() const { return position_.x; }
    [[nodiscard]] float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    virtual void setAnchorPoint(Vec2 a) { anchor_ = a; }
    [[nodiscard]] Vec2 getAnchorPoint() const { return anchor_; }
    [[nodiscard]] Vec2 getAnchorPointInPoints() const { return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height}; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    [[nodiscard]] Size getContentSize() const { return contentSize_; }
    // When set, `position` places the node's (0, 0) corner instead of its anchor point;
    // scale and rotation still turn about the anchor (layers and scenes).
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorForPosition_ = ignore; }
    [[nodiscard]] bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorForPosition_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) override { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // The uniform scale; meaningful when both axes agree.
    [[nodiscard]] float getScale() const { return scaleX_; }
    [[nodiscard]] float getScaleX() const override { return scaleX_; }
    [[nodiscard]] float getScaleY() const override { return scaleY_; }
    void setRotation(float degrees) override { rotation_ = degrees; }
    [[nodiscard]] float getRotation() const override { return rotation_; }
    void setVisible(bool v) override { visible_ = v; }
    [[nodiscard]] bool isVisible() const override { return visible_; }
    void setTag(int tag) { tag_ = tag; }
    [[nodiscard]] int getTag() const { return tag_; }
    [[nodiscard]] int getZOrder() const { return zOrder_; }
    [[nodiscard]] uint64_t getOrderOfArrival() const { return orderOfArrival_; }
    void setColor(Color3B c) override { color_ = c; }
    [[nodiscard]] Color3B getColor() const override { return color_; }
    void setOpacity(uint8_t o) override { opacity_ = o; }
    [[nodiscard]] uint8_t getOpacity() const override { return opacity_; }
    // Children's drawn opacity is multiplied by this node's (on by default).
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    [[nodiscard]] bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setUserData(void* data) { userData_ = data; }
    [[nodiscard]] void* getUserData() const { return userData_; }
    void setUserObject(const RefPtr<Ref>& object) { userObject_ = object; }
    [[nodiscard]] Ref* getUserObject() const { return userObject_.get(); }

    // --- geometry --------------------------------------------------------------------
    [[nodiscard]] AffineTransform nodeToParentTransform() const;
    [[nodiscard]] AffineTransform nodeToWorldTransform() const;
    [[nodiscard]] AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    // The content rectangle in the parent's space.
    [[nodiscard]] Rect boundingBox() const;
    [[nodiscard]] Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    [[nodiscard]] Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    [[nodiscard]] Vec2 convertToNodeSpaceAR(Vec2 world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
    [[nodiscard]] Vec2 convertToWorldSpaceAR(Vec2 local) const { return convertToWorldSpace(local + getAnchorPointInPoints()); }
    [[nodiscard]] Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    [[nodiscard]] Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- lifecycle -------------------------------------------------------------------
    // Called when the node joins the running scene: children first, then its timers and
    // actions resume. Subclasses that override call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    // Called when the node leaves the running scene: its timers and actions pause.
    virtual void onExit();
    // Stops the actions and timers of this node and all its children.
    virtual void cleanup();
    [[nodiscard]] bool isRunning() const { return running_; }

    // --- scheduler and action manager -------------------------------------------------
    // What this node's timers and actions run on. The director hands the Stage's to a scene
    // when the scene runs, and a node hands its own to a child when the child is added (to
    // the child's whole tree); they are taken back when the scene stops running or the node
    // leaves its parent, after any clean-up. A node without them (not yet attached) uses the
    // Stage's, so its timers and actions run as those of the scene it joins. A node whose
    // timers or actions are still on other ones keeps those, so none is left behind.
    [[nodiscard]] Scheduler* getScheduler() const;
    [[nodiscard]] ActionManager* getActionManager() const;
    // Hands `scheduler` and `actions` to this node and every node below it; nulls take
    // them back.
    void setRunners(Scheduler* scheduler, ActionManager* actions);

    // --- actions ---------------------------------------------------------------------
    Action* runAction(const RefPtr<Action>& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    [[nodiscard]] Action* getActionByTag(int tag) const;
    [[nodiscard]] size_t getNumberOfRunningActions() const;

    // --- timers ----------------------------------------------------------------------
    // Calls the virtual update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Runs `callback` every `interval` seconds (0: every frame) under `key`.
    void schedule(const std::string& key, TimerCallback callback, float interval = 0.f,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0.f);
    void scheduleOnce(const std::string& key, TimerCallback callback, float delay);
    void unschedule(const std::string& key);
    [[nodiscard]] bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // Member-function forms: `schedule(&GameScene::gameLogic, 1.f / 60)` on `this`.
    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0.f,
                  unsigned repeat = Scheduler::kRepeatForever, float delay = 0.f) {
        T* self = static_cast<T*>(this);
        schedule(selectorKey(selector), [self, selector](float dt) { (self->*selector)(dt); }, interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce(selectorKey(selector), [self, selector](float dt) { (self->*selector)(dt); }, delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float)) { unschedule(selectorKey(selector)); }
    template <class T>
    [[nodiscard]] bool isScheduled(void (T::*selector)(float)) const { return isScheduled(selectorKey(selector)); }

    // A stable key naming a member function, for scheduling by selector.
    template <class T>
    static std::string selectorKey(void (T::*selector)(float)) {
        std::string key(typeid(T).name());
        key.push_back('#');
        unsigned char bytes[sizeof(selector)];
        std::memcpy(bytes, &selector, sizeof(selector));
        static constexpr char kHex[] = "0123456789abcdef";
        for (unsigned char b : bytes) { key.push_back(kHex[b >> 4]); key.push_back(kHex[b & 15]); }
        return key;
    }

    // --- drawing ---------------------------------------------------------------------
    // Draws this node and its children; `parentOpacity` is the parent's drawn opacity.
    void visit(Canvas& canvas, const AffineTransform& parentTransform, uint8_t parentOpacity);
    // Draws the node's own picture; `opacity` already includes the parents' cascade.
    virtual void draw(Canvas& canvas, const AffineTransform& transform, uint8_t opacity) {}

private:
    void insertChildSorted(const RefPtr<Node>& child);
    void detachChild(const RefPtr<Node>& child, bool cleanup);

    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;  // sorted by (z, order of arrival)
    Scheduler* scheduler_ = nullptr;      // handed down; null: the director's
    ActionManager* actionManager_ = nullptr;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    float rotation_ = 0.f;
    int zOrder_ = 0;
    int tag_ = kInvalidTag;
    uint64_t orderOfArrival_ = 0;
    Color3B color_;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = true;
    bool visible_ = true;
    bool running_ = false;
    bool ignoreAnchorForPosition_ = false;
    void* userData_ = nullptr;
    RefPtr<Ref> userObject_;

protected:
    friend struct RefFactory;
    Node();
};

}  // namespace engine

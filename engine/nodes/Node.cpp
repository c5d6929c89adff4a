#include "engine/nodes/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Stage.h"
#include "engine/core/Touch.h"

namespace engine {
namespace {

uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

}  // namespace

Scheduler* Node::getScheduler() const {
    return scheduler_ ? scheduler_ : Stage::instance().getScheduler();
}

ActionManager* Node::getActionManager() const {
    return actionManager_ ? actionManager_ : Stage::instance().getActionManager();
}

void Node::setRunners(Scheduler* scheduler, ActionManager* actions) {
    Stage& stage = Stage::instance();
    Scheduler* const now = getScheduler();
    ActionManager* const nowActions = getActionManager();
    const bool timersStay = (scheduler ? scheduler : stage.getScheduler()) != now && now->hasTimers(this);
    const bool actionsStay = (actions ? actions : stage.getActionManager()) != nowActions &&
                             nowActions->numberOfRunningActionsInTarget(this) > 0;
    if (!timersStay && !actionsStay) {
        scheduler_ = scheduler;
        actionManager_ = actions;
    }
    for (const auto& child : children_) child->setRunners(scheduler, actions);
}

RefPtr<Node> Node::create() {
    auto node = makeRef<Node>();
    return node->init() ? node : nullptr;
}

Node::Node() = default;

// Children still attached lose their parent link; their own references keep them alive.
Node::~Node() {
    for (auto& child : children_) child->parent_ = nullptr;
}

// --- hierarchy -----------------------------------------------------------------------

void Node::insertChildSorted(const RefPtr<Node>& child) {
    auto pos = std::upper_bound(children_.begin(), children_.end(), child,
                                [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                                    if (a->zOrder_ != b->zOrder_) return a->zOrder_ < b->zOrder_;
                                    return a->orderOfArrival_ < b->orderOfArrival_;
                                });
    children_.insert(pos, child);
}

void Node::addChild(const RefPtr<Node>& child, int zOrder, int tag) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        log("Node::addChild: child already has a parent; ignored");
        return;
    }
    for (const Node* n = this; n; n = n->parent_)
        if (n == child.get()) {
            log("Node::addChild: a node cannot be added below itself; ignored");
            return;
        }
    child->parent_ = this;
    child->zOrder_ = zOrder;
    child->tag_ = tag;
    child->orderOfArrival_ = nextOrderOfArrival();
    insertChildSorted(child);
    if (scheduler_ || actionManager_) child->setRunners(scheduler_, actionManager_);
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(const RefPtr<Node>& child, bool cleanup) {
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    if (child->scheduler_ || child->actionManager_) child->setRunners(nullptr, nullptr);
    child->parent_ = nullptr;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    RefPtr<Node> keepAlive(child);
    detachChild(keepAlive, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
    else log("Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<RefPtr<Node>> old = children_;
    for (auto& child : old)
        if (child->parent_ == this) detachChild(child, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    RefPtr<Node> keepAlive(child);
    children_.erase(std::find(children_.begin(), children_.end(), keepAlive));
    child->zOrder_ = zOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    insertChildSorted(keepAlive);
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

// --- geometry ------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    const Vec2 ap = getAnchorPointInPoints();
    const float rad = degreesToRadians(rotation_);
    const float cs = std::cos(rad), sn = std::sin(rad);
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    const Vec2 place = ignoreAnchorForPosition_ ? position_ + ap : position_;
    t.tx = place.x - (t.a * ap.x + t.c * ap.y);
    t.ty = place.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().after(t);
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

// --- lifecycle -----------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot)
        if (child->parent_ == this && !child->running_) child->onEnter();
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExit() {
    pauseSchedulerAndActions();
    running_ = false;
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot)
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<RefPtr<Node>> snapshot = children_;
    for (auto& child : snapshot) child->cleanup();
}

// --- actions -------------------------------------------------------------------------

Action* Node::runAction(const RefPtr<Action>& action) {
    if (!action) {
        log("Node::runAction: null action ignored");
        return nullptr;
    }
    getActionManager()->addAction(action, this, !running_);
    return action.get();
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, const_cast<Node*>(this)); }
size_t Node::getNumberOfRunningActions() const { return getActionManager()->numberOfRunningActionsInTarget(const_cast<Node*>(this)); }

// --- timers --------------------------------------------------------------------------

namespace {
constexpr const char* kUpdateKey = "update";
}

void Node::scheduleUpdate() {
    schedule(kUpdateKey, [this](float dt) { update(dt); }, 0.f);
}

void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

void Node::schedule(const std::string& key, TimerCallback callback, float interval, unsigned repeat, float delay) {
    getScheduler()->schedule(this, key, std::move(callback), interval, repeat, delay, !running_);
}

void Node::scheduleOnce(const std::string& key, TimerCallback callback, float delay) {
    schedule(key, std::move(callback), 0.f, 0, delay);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(this, key); }
bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(const_cast<Node*>(this), key); }
void Node::unscheduleAllSelectors() { getScheduler()->unscheduleAllForTarget(this); }

void Node::pauseSchedulerAndActions() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// --- drawing -------------------------------------------------------------------------

void Node::visit(Canvas& canvas, const AffineTransform& parentTransform, uint8_t parentOpacity) {
    if (!visible_) return;
    const AffineTransform world = parentTransform.after(nodeToParentTransform());
    const uint8_t drawn = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
    const uint8_t forChildren = cascadeOpacity_ ? drawn : parentOpacity;
    size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(canvas, world, forChildren);
    draw(canvas, world, drawn);
    for (; i < children_.size(); ++i) children_[i]->visit(canvas, world, forChildren);
}

}  // namespace engine

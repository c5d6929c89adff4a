#include "engine/core/TouchDispatcher.h"

#include <algorithm>

#include "engine/core/Stage.h"

namespace engine {

TouchDispatcher::TouchDispatcher() = default;
TouchDispatcher::~TouchDispatcher() = default;

// --- registration --------------------------------------------------------------------

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate) return;
    if (dispatching_) pending_.push_back({Pending::Kind::AddTargeted, delegate, RefPtr<Ref>(delegate->touchOwner()), priority, swallowsTouches});
    else insertTargeted(delegate, priority, swallowsTouches);
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority) {
    if (!delegate) return;
    if (dispatching_) pending_.push_back({Pending::Kind::AddStandard, delegate, RefPtr<Ref>(delegate->touchOwner()), priority, false});
    else insertStandard(delegate, priority);
}

void TouchDispatcher::removeDelegate(TargetedTouchDelegate* delegate) {
    if (!dispatching_) { eraseTargeted(delegate); return; }
    for (Targeted& t : targeted_)
        if (t.delegate == delegate) t.removed = true;
    pending_.push_back({Pending::Kind::RemoveTargeted, delegate, nullptr});
}

void TouchDispatcher::removeDelegate(StandardTouchDelegate* delegate) {
    if (!dispatching_) { eraseStandard(delegate); return; }
    for (Standard& s : standard_)
        if (s.delegate == delegate) s.removed = true;
    pending_.push_back({Pending::Kind::RemoveStandard, delegate, nullptr});
}

void TouchDispatcher::removeAllDelegates() {
    if (!dispatching_) {
        std::vector<Targeted> t = std::move(targeted_);
        std::vector<Standard> s = std::move(standard_);
        targeted_.clear();
        standard_.clear();
        return;
    }
    for (Targeted& t : targeted_) t.removed = true;
    for (Standard& s : standard_) s.removed = true;
    pending_.push_back({Pending::Kind::RemoveAll, nullptr, nullptr});
}

bool TouchDispatcher::hasDelegate(const TargetedTouchDelegate* delegate) const {
    return std::any_of(targeted_.begin(), targeted_.end(),
                       [delegate](const Targeted& t) { return t.delegate == delegate && !t.removed; });
}

bool TouchDispatcher::hasDelegate(const StandardTouchDelegate* delegate) const {
    return std::any_of(standard_.begin(), standard_.end(),
                       [delegate](const Standard& s) { return s.delegate == delegate && !s.removed; });
}

void TouchDispatcher::setPriority(TargetedTouchDelegate* delegate, int priority) {
    // A handler already removed in this dispatch stays removed.
    auto it = std::find_if(targeted_.begin(), targeted_.end(),
                           [delegate](const Targeted& t) { return t.delegate == delegate && !t.removed; });
    if (it == targeted_.end()) return;
    const bool swallows = it->swallows;
    removeDelegate(delegate);
    addTargetedDelegate(delegate, priority, swallows);
}

// A new handler goes before every handler of the same priority: last registered, first asked.
void TouchDispatcher::insertTargeted(TargetedTouchDelegate* d, int priority, bool swallows) {
    eraseTargeted(d);
    auto pos = std::find_if(targeted_.begin(), targeted_.end(), [priority](const Targeted& t) { return t.priority >= priority; });
    targeted_.insert(pos, Targeted{d, RefPtr<Ref>(d->touchOwner()), priority, swallows, {}});
}

void TouchDispatcher::insertStandard(StandardTouchDelegate* d, int priority) {
    eraseStandard(d);
    auto pos = std::find_if(standard_.begin(), standard_.end(), [priority](const Standard& s) { return s.priority >= priority; });
    standard_.insert(pos, Standard{d, RefPtr<Ref>(d->touchOwner()), priority});
}

void TouchDispatcher::eraseTargeted(TargetedTouchDelegate* d) {
    auto it = std::find_if(targeted_.begin(), targeted_.end(), [d](const Targeted& t) { return t.delegate == d; });
    if (it == targeted_.end()) return;
    Targeted dropped = std::move(*it);  // released after the list is consistent
    targeted_.erase(it);
}

void TouchDispatcher::eraseStandard(StandardTouchDelegate* d) {
    auto it = std::find_if(standard_.begin(), standard_.end(), [d](const Standard& s) { return s.delegate == d; });
    if (it == standard_.end()) return;
    Standard dropped = std::move(*it);
    standard_.erase(it);
}

void TouchDispatcher::applyPending() {
    std::vector<Pending> work = std::move(pending_);
    pending_.clear();
    for (const Pending& p : work) {
        switch (p.kind) {
            case Pending::Kind::AddTargeted:
                insertTargeted(static_cast<TargetedTouchDelegate*>(p.delegate), p.priority, p.swallows);
                break;
            case Pending::Kind::AddStandard:
                insertStandard(static_cast<StandardTouchDelegate*>(p.delegate), p.priority);
                break;
            case Pending::Kind::RemoveTargeted: eraseTargeted(static_cast<TargetedTouchDelegate*>(p.delegate)); break;
            case Pending::Kind::RemoveStandard: eraseStandard(static_cast<StandardTouchDelegate*>(p.delegate)); break;
            case Pending::Kind::RemoveAll: removeAllDelegates(); break;
        }
    }
}

// --- dispatch ------------------------------------------------------------------------

std::vector<Touch*> TouchDispatcher::collectTouches(TouchPhase phase, const std::vector<TouchPoint>& points, bool inDesign) {
    std::vector<Touch*> touches;
    Stage& stage = Stage::instance();
    for (const TouchPoint& p : points) {
        const Vec2 design = inDesign ? p.view : stage.convertToGL(p.view);
        const Vec2 view = inDesign ? stage.convertToUI(p.view) : p.view;
        auto it = touches_.find(p.id);
        if (phase == TouchPhase::Began) {
            if (it != touches_.end()) continue;  // a second began for a live id is ignored
            auto touch = makeRef<Touch>(p.id);
            touch->begin(design, view);
            touches_[p.id] = touch;
            touches.push_back(touch.get());
        } else if (it != touches_.end()) {
            it->second->moveTo(design, view);
            touches.push_back(it->second.get());
        }
    }
    return touches;
}

void TouchDispatcher::handleTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    handle(phase, points, false);
}

void TouchDispatcher::handleTouchesInDesign(TouchPhase phase, const std::vector<TouchPoint>& points) {
    handle(phase, points, true);
}

void TouchDispatcher::setObserver(const void* owner, Observer observer) {
    observerOwner_ = owner;
    observer_ = std::move(observer);
}

void TouchDispatcher::clearObserver(const void* owner) {
    if (owner != observerOwner_) return;
    observerOwner_ = nullptr;
    observer_ = nullptr;
}

void TouchDispatcher::handle(TouchPhase phase, const std::vector<TouchPoint>& points, bool inDesign) {
    std::vector<Touch*> touches = collectTouches(phase, points, inDesign);
    if (touches.empty()) return;
    // The touches stay referenced until the end of this dispatch, even once they have ended.
    std::vector<RefPtr<Touch>> hold(touches.begin(), touches.end());
    if (observer_) observer_(phase, touches);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (Touch* t : touches) touches_.erase(t->getId());
    if (enabled_) dispatch(phase, touches);
    else if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) forgetClaims(touches);
}

// Claims name touches by address: an ended touch must leave no claim behind, or a later touch
// allocated at the same address would reach a handler that never claimed it.
void TouchDispatcher::forgetClaims(const std::vector<Touch*>& touches) {
    for (Targeted& h : targeted_)
        for (Touch* t : touches) h.claimed.erase(t);
}

void TouchDispatcher::dispatch(TouchPhase phase, const std::vector<Touch*>& touches) {
    const bool outer = !dispatching_;
    dispatching_ = true;
    std::vector<Touch*> forStandard;
    dispatchTargeted(phase, touches, forStandard);
    if (!forStandard.empty()) dispatchStandard(phase, forStandard);
    if (outer) {
        dispatching_ = false;
        applyPending();
    }
}

void TouchDispatcher::dispatchTargeted(TouchPhase phase, const std::vector<Touch*>& touches,
                                       std::vector<Touch*>& forStandard) {
    for (Touch* touch : touches) {
        bool swallowed = false;
        // targeted_ does not change shape during a dispatch (changes are pending).
        for (Targeted& h : targeted_) {
            if (h.removed) continue;
            RefPtr<Ref> keepAlive = h.owner;
            if (phase == TouchPhase::Began) {
                if (h.delegate->onTouchBegan(touch)) {
                    h.claimed.insert(touch);
                    if (h.swallows) swallowed = true;
                }
            } else if (h.claimed.count(touch)) {
                if (h.swallows) swallowed = true;
                if (phase == TouchPhase::Moved) h.delegate->onTouchMoved(touch);
                else {
                    h.claimed.erase(touch);
                    if (phase == TouchPhase::Ended) h.delegate->onTouchEnded(touch);
                    else h.delegate->onTouchCancelled(touch);
                }
            }
            if (swallowed) break;
        }
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) forgetClaims({touch});
        if (!swallowed) forStandard.push_back(touch);
    }
}

void TouchDispatcher::dispatchStandard(TouchPhase phase, const std::vector<Touch*>& touches) {
    for (Standard& h : standard_) {
        if (h.removed) continue;
        RefPtr<Ref> keepAlive = h.owner;
        switch (phase) {
            case TouchPhase::Began: h.delegate->onTouchesBegan(touches); break;
            case TouchPhase::Moved: h.delegate->onTouchesMoved(touches); break;
            case TouchPhase::Ended: h.delegate->onTouchesEnded(touches); break;
            case TouchPhase::Cancelled: h.delegate->onTouchesCancelled(touches); break;
        }
    }
}

}  // namespace engine

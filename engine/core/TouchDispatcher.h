#pragma once
// Routes the host's touches to handlers. Targeted handlers are asked in ascending priority,
// and among equal priorities the one registered last is asked first. A handler that claims
// a touch receives its moves and end; a swallowing claimer hides the touch from the rest.
// Standard handlers then receive the touches nobody swallowed, as sets, in the same order.
// Registering or removing during a dispatch takes effect after it (a removed handler is
// skipped at once). The dispatcher holds every registered handler's owner.

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Touch.h"
#include "engine/core/TouchDelegate.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One touch as a host reports it: the host's id and the location in window pixels (y down).
struct TouchPoint {
    int id = 0;
    Vec2 view;
};

class TouchDispatcher {
public:
    static constexpr int kMenuPriority = -128;

    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    void addTargetedDelegate(TargetedTouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(StandardTouchDelegate* delegate, int priority);
    void removeDelegate(TargetedTouchDelegate* delegate);
    void removeDelegate(StandardTouchDelegate* delegate);
    void removeAllDelegates();
    [[nodiscard]] bool hasDelegate(const TargetedTouchDelegate* delegate) const;
    [[nodiscard]] bool hasDelegate(const StandardTouchDelegate* delegate) const;
    void setPriority(TargetedTouchDelegate* delegate, int priority);

    // One observer sees every touch batch the dispatcher accepts (design points), before the
    // handlers do, whether or not events are dispatched. Set and cleared by its owner only, so
    // a leaving owner never clears a newer one's.
    using Observer = std::function<void(TouchPhase phase, const std::vector<Touch*>& touches)>;
    void setObserver(const void* owner, Observer observer);
    void clearObserver(const void* owner);

    void setDispatchEvents(bool on) { enabled_ = on; }
    [[nodiscard]] bool isDispatchEvents() const { return enabled_; }

    // Entry for hosts: view coordinates converted to design points through the Stage's view.
    void handleTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    // Entry for tests and the built-in player: locations already in design points.
    void handleTouchesInDesign(TouchPhase phase, const std::vector<TouchPoint>& points);

private:
    struct Targeted {
        TargetedTouchDelegate* delegate;
        RefPtr<Ref> owner;
        int priority;
        bool swallows;
        std::set<Touch*> claimed;
        bool removed = false;
    };
    struct Standard {
        StandardTouchDelegate* delegate;
        RefPtr<Ref> owner;
        int priority;
        bool removed = false;
    };
    // A change asked for during a dispatch. An addition holds the owner from the moment it
    // is asked, so a handler that joins and leaves within one dispatch is never left dangling.
    struct Pending {
        enum class Kind { AddTargeted, AddStandard, RemoveTargeted, RemoveStandard, RemoveAll } kind;
        void* delegate = nullptr;
        RefPtr<Ref> owner;
        int priority = 0;
        bool swallows = false;
    };

    void handle(TouchPhase phase, const std::vector<TouchPoint>& points, bool inDesign);
    void dispatch(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchTargeted(TouchPhase phase, const std::vector<Touch*>& touches, std::vector<Touch*>& forStandard);
    void dispatchStandard(TouchPhase phase, const std::vector<Touch*>& touches);
    std::vector<Touch*> collectTouches(TouchPhase phase, const std::vector<TouchPoint>& points, bool inDesign);
    void forgetClaims(const std::vector<Touch*>& touches);
    void applyPending();
    void insertTargeted(TargetedTouchDelegate* d, int priority, bool swallows);
    void insertStandard(StandardTouchDelegate* d, int priority);
    void eraseTargeted(TargetedTouchDelegate* d);
    void eraseStandard(StandardTouchDelegate* d);

    std::vector<Targeted> targeted_;  // asking order
    std::vector<Standard> standard_;
    std::vector<Pending> pending_;
    std::map<int, RefPtr<Touch>> touches_;  // live touches by host id
    Observer observer_;
    const void* observerOwner_ = nullptr;
    bool dispatching_ = false;
    bool enabled_ = true;
};

}  // namespace engine

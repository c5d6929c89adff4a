#pragma once
// An instant action that calls a function once. The callback may stop the action, or remove
// its target with clean-up: the target and the action stay alive until the action pass is
// over. An empty function does nothing. CallFuncN and CallFuncND (engine/nodes/CallFuncN.h)
// pass the target node too.

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> function);

    void update(float t) override;

private:
    std::function<void(ActionTarget*)> function_;

protected:
    friend struct RefFactory;
    explicit CallFunc(std::function<void(ActionTarget*)> function);
};

}  // namespace engine

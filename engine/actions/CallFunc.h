#pragma once
// Instant actions that call a function once: CallFunc with no arguments, CallFuncN with the
// target node, CallFuncND with the node and a caller's pointer (not owned, passed back as
// given). The callback may stop the action, or remove the node with clean-up: the node and
// the action stay alive until the action pass is over. An empty function does nothing.

#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    static RefPtr<CallFunc> create(std::function<void()> function);

    void update(float t) override;

private:
    std::function<void(Node*)> function_;

protected:
    friend struct RefFactory;
    explicit CallFunc(std::function<void(Node*)> function);
};

class CallFuncN : public CallFunc {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> function);

protected:
    friend struct RefFactory;
    using CallFunc::CallFunc;
};

class CallFuncND : public CallFunc {
public:
    static RefPtr<CallFuncND> create(std::function<void(Node*, void*)> function, void* data);

protected:
    friend struct RefFactory;
    using CallFunc::CallFunc;
};

}  // namespace engine

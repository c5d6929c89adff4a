#pragma once
// Instant actions that call a function once with their target node: CallFuncN with the node,
// CallFuncND with the node and a caller's pointer (not owned, passed back as given). They
// run on nodes only; as CallFunc, the callback may stop the action or remove the node.

#include <functional>

#include "engine/actions/CallFunc.h"

namespace engine {

class Node;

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

#include "engine/nodes/CallFuncN.h"

#include "engine/nodes/Node.h"

namespace engine {

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> function) {
    if (!function) return makeRef<CallFuncN>(nullptr);
    return makeRef<CallFuncN>([f = std::move(function)](ActionTarget* target) { f(dynamic_cast<Node*>(target)); });
}

RefPtr<CallFuncND> CallFuncND::create(std::function<void(Node*, void*)> function, void* data) {
    if (!function) return makeRef<CallFuncND>(nullptr);
    return makeRef<CallFuncND>(
        [f = std::move(function), data](ActionTarget* target) { f(dynamic_cast<Node*>(target), data); });
}

}  // namespace engine

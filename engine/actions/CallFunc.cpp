#include "engine/actions/CallFunc.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> function) {
    if (!function) return makeRef<CallFunc>(nullptr);
    return makeRef<CallFunc>([f = std::move(function)](Node*) { f(); });
}

CallFunc::CallFunc(std::function<void(Node*)> function) : function_(std::move(function)) {}

void CallFunc::update(float t) {
    if (function_) function_(getTarget());
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> function) {
    return makeRef<CallFuncN>(std::move(function));
}

RefPtr<CallFuncND> CallFuncND::create(std::function<void(Node*, void*)> function, void* data) {
    if (!function) return makeRef<CallFuncND>(nullptr);
    return makeRef<CallFuncND>([f = std::move(function), data](Node* node) { f(node, data); });
}

}  // namespace engine

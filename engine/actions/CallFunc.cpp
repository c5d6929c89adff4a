#include "engine/actions/CallFunc.h"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> function) {
    if (!function) return makeRef<CallFunc>(nullptr);
    return makeRef<CallFunc>([f = std::move(function)](ActionTarget*) { f(); });
}

CallFunc::CallFunc(std::function<void(ActionTarget*)> function) : function_(std::move(function)) {}

void CallFunc::update(float t) {
    if (function_) function_(getTarget());
}

}  // namespace engine

#pragma once
// Delivers the Back (and Menu) key to every registered handler, in registration order.
// During a delivery a removed handler is skipped at once, and one added (or removed and added
// again) is first called by the next key. Holds each handler's owner.

#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/TouchDelegate.h"

namespace engine {

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    [[nodiscard]] bool hasDelegate(const KeypadDelegate* delegate) const;
    void dispatchBackClicked();
    void dispatchMenuClicked();

private:
    struct Entry {
        KeypadDelegate* delegate;
        RefPtr<Ref> owner;
        bool removed = false;
    };
    template <class Fn>
    void deliver(Fn fn);

    std::vector<Entry> entries_;
    int dispatching_ = 0;  // depth: a handler may deliver a key itself
};

}  // namespace engine

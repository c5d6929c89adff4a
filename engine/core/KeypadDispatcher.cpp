#include "engine/core/KeypadDispatcher.h"

#include <algorithm>

namespace engine {

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate) return;
    // One removed during a delivery joins anew: last in the order, first called by the next key.
    if (hasDelegate(delegate)) return;
    entries_.push_back({delegate, RefPtr<Ref>(delegate->keypadOwner())});
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (Entry& e : entries_)
        if (e.delegate == delegate) e.removed = true;
    if (dispatching_ > 0) return;
    std::vector<Entry> dropped;
    auto split = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; });
    std::move(split, entries_.end(), std::back_inserter(dropped));
    entries_.erase(split, entries_.end());
}

bool KeypadDispatcher::hasDelegate(const KeypadDelegate* delegate) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [delegate](const Entry& e) { return e.delegate == delegate && !e.removed; });
}

template <class Fn>
void KeypadDispatcher::deliver(Fn fn) {
    ++dispatching_;
    const size_t count = entries_.size();  // handlers added during delivery wait for the next key
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed) continue;
        RefPtr<Ref> keepAlive = entries_[i].owner;
        fn(entries_[i].delegate);
    }
    --dispatching_;
    if (dispatching_ == 0) removeDelegate(nullptr);  // compacts handlers removed during delivery
}

void KeypadDispatcher::dispatchBackClicked() { deliver([](KeypadDelegate* d) { d->keyBackClicked(); }); }
void KeypadDispatcher::dispatchMenuClicked() { deliver([](KeypadDelegate* d) { d->keyMenuClicked(); }); }

}  // namespace engine

#include "engine/core/NotificationCenter.h"

#include <algorithm>

#include "engine/base/Ref.h"

namespace engine {
namespace {
std::unique_ptr<NotificationCenter>& instanceSlot() {
    static std::unique_ptr<NotificationCenter> instance;
    return instance;
}
}  // namespace

NotificationCenter* NotificationCenter::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<NotificationCenter>();
    return slot.get();
}

void NotificationCenter::resetInstance() { instanceSlot().reset(); }

void NotificationCenter::addObserver(Ref* observer, Callback callback, const std::string& name, Ref* sender) {
    if (!observer || !callback || hasObserver(observer, name)) return;
    entries_.push_back(std::make_shared<Entry>(Entry{observer, std::move(callback), name, sender}));
}

template <class Match>
int NotificationCenter::removeWhere(Match match) {
    int count = 0;
    for (const auto& entry : entries_) {
        if (!match(*entry)) continue;
        entry->removed = true;  // a post walking a copy of the list skips it from now on
        ++count;
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->removed; }),
                   entries_.end());
    return count;
}

void NotificationCenter::removeObserver(Ref* observer, const std::string& name) {
    removeWhere([&](const Entry& e) { return e.observer == observer && e.name == name; });
}

int NotificationCenter::removeAllObservers(Ref* observer) {
    return removeWhere([&](const Entry& e) { return e.observer == observer; });
}

bool NotificationCenter::hasObserver(const Ref* observer, const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->observer == observer && e->name == name; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    const std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    for (const auto& entry : snapshot) {
        if (entry->removed || entry->name != name) continue;
        if (entry->sender && object && entry->sender != object) continue;
        // The observer is held for its own call, so one that leaves the tree inside it stays
        // alive until it returns. A count of 0 means it is being built or destroyed: not taken.
        const RefPtr<Ref> keepAlive = entry->observer->referenceCount() > 0 ? RefPtr<Ref>(entry->observer) : nullptr;
        entry->callback(object);
    }
}

}  // namespace engine

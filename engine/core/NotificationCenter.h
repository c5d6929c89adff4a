#pragma once
// Process-wide named notifications. An observer registers a callback under a name, either
// for every poster or for one sender: such an observer is called for notifications posted
// with that sender as object, or with no object. The center does not hold observers (they
// are raw Ref pointers used as keys): an observer removes itself before it goes away, e.g.
// in its onExit. During its own callback an observer is held, so one that leaves the tree
// inside it stays alive until the callback returns. Observers may add or remove observers
// (themselves included) from inside a callback: one removed during a post is not called
// later in that post, one added during a post is first called by the next. Render thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Ref;

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    // Drops every observer (tests, shutdown).
    static void resetInstance();

    // A second registration of the same observer under the same name is ignored.
    void addObserver(Ref* observer, Callback callback, const std::string& name, Ref* sender = nullptr);
    void removeObserver(Ref* observer, const std::string& name);
    // Removes every registration of `observer`; returns how many there were.
    int removeAllObservers(Ref* observer);
    [[nodiscard]] bool hasObserver(const Ref* observer, const std::string& name) const;

    void postNotification(const std::string& name, Ref* object = nullptr);

private:
    struct Entry {
        Ref* observer;
        Callback callback;
        std::string name;
        Ref* sender;
        bool removed = false;
    };
    // Removes the entries `match` selects; returns how many.
    template <class Match>
    int removeWhere(Match match);

    // Shared so that a post in progress keeps the entries it is walking alive.
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine

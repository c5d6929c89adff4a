#pragma once
// Intrusive reference counting: every node, action and request derives from Ref and is
// held through RefPtr<T>. A freshly constructed object has count 0; the first RefPtr
// that takes it owns it. The object is deleted when the last RefPtr lets go.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() noexcept { ++referenceCount_; }
    // Drops one reference; deletes the object when none is left.
    void release() noexcept {
        if (--referenceCount_ == 0) delete this;
    }
    [[nodiscard]] int referenceCount() const noexcept { return referenceCount_; }

protected:
    Ref() = default;
    virtual ~Ref() = default;

private:
    int referenceCount_ = 0;
};

// Owning smart pointer for Ref objects. Assignment takes the new object before
// releasing the old one, so self-assignment and assigning a child of the old value are safe.
template <class T>
class RefPtr {
public:
    RefPtr() noexcept = default;
    RefPtr(std::nullptr_t) noexcept {}
    // Takes a reference to an object already owned elsewhere (or just made by makeRef).
    explicit RefPtr(T* p) noexcept : ptr_(p) { if (ptr_) ptr_->retain(); }
    RefPtr(const RefPtr& o) noexcept : RefPtr(o.ptr_) {}
    RefPtr(RefPtr&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
    // From a RefPtr of a derived class only; a downcast is written with refCast.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) noexcept : RefPtr(static_cast<T*>(o.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& o) noexcept : ptr_(o.detach()) {}
    ~RefPtr() { if (ptr_) ptr_->release(); }

    RefPtr& operator=(const RefPtr& o) noexcept { reset(o.ptr_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { T* old = ptr_; ptr_ = o.ptr_; o.ptr_ = nullptr; if (old) old->release(); }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) noexcept { reset(nullptr); return *this; }

    void reset(T* p = nullptr) noexcept {
        if (p) p->retain();
        T* old = ptr_;
        ptr_ = p;
        if (old) old->release();
    }
    // Gives up ownership without releasing; the caller takes the reference.
    T* detach() noexcept { T* p = ptr_; ptr_ = nullptr; return p; }

    [[nodiscard]] T* get() const noexcept { return ptr_; }
    T* operator->() const noexcept { return ptr_; }
    T& operator*() const noexcept { return *ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

private:
    template <class U> friend class RefPtr;
    T* ptr_ = nullptr;
};

template <class T, class U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) noexcept { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) noexcept { return a.get() != b.get(); }
template <class T, class U>
bool operator==(const RefPtr<T>& a, U* b) noexcept { return a.get() == b; }
template <class T, class U>
bool operator==(U* a, const RefPtr<T>& b) noexcept { return a == b.get(); }
template <class T, class U>
bool operator!=(const RefPtr<T>& a, U* b) noexcept { return a.get() != b; }
template <class T, class U>
bool operator!=(U* a, const RefPtr<T>& b) noexcept { return a != b.get(); }
template <class T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) noexcept { return !a; }
template <class T>
bool operator==(std::nullptr_t, const RefPtr<T>& a) noexcept { return !a; }
template <class T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) noexcept { return static_cast<bool>(a); }
template <class T>
bool operator!=(std::nullptr_t, const RefPtr<T>& a) noexcept { return static_cast<bool>(a); }
template <class T>
bool operator<(const RefPtr<T>& a, const RefPtr<T>& b) noexcept { return a.get() < b.get(); }

// The one door to the protected constructors of Ref classes: every class derived from Ref
// declares `friend struct engine::RefFactory;` and keeps its constructors protected, so
// objects are made only through makeRef (and the create factories built on it).
struct RefFactory {
    template <class T, class... Args>
    static T* construct(Args&&... args) {
        return new T(std::forward<Args>(args)...);
    }
};

// Constructs a T and hands it to a RefPtr: the only way code creates Ref objects.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(RefFactory::construct<T>(std::forward<Args>(args)...));
}

template <class T, class U>
RefPtr<T> refCast(const RefPtr<U>& p) {
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace engine

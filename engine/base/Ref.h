#pragma once
// Intrusive reference counting: every node, action and request derives from Ref and is
// held through RefPtr<T>. A freshly constructed object has count 0; the first RefPtr
// that takes it owns it. The object is deleted when the last RefPtr lets go.

#include <cstddef>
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
    RefPtr(T* p) noexcept : ptr_(p) { if (ptr_) ptr_->retain(); }
    RefPtr(const RefPtr& o) noexcept : RefPtr(o.ptr_) {}
    RefPtr(RefPtr&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) noexcept : RefPtr(static_cast<T*>(o.get())) {}
    template <class U>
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
    operator T*() const noexcept { return ptr_; }

private:
    template <class U> friend class RefPtr;
    T* ptr_ = nullptr;
};

// Constructs a T and hands it to a RefPtr: the only way code creates Ref objects.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
RefPtr<T> refCast(const RefPtr<U>& p) {
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace engine

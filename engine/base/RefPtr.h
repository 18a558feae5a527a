/*
 * Keeps an object alive by holding one of its references for as long as the pointer is set. Copies
 * add a reference, and moves pass on the existing one.
 */
#pragma once

#include <cstddef>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

// Owning smart pointer over an intrusively counted object: retains on acquire, releases on drop.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Adds its own reference: an object fresh from new goes from 1 to 2, and its creator still
    // owes a release.
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        assign(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        // Without this test a self-move would drop the object it is meant to keep.
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        assign(p);
        return *this;
    }

    void reset() {
        if (p_) {
            T* old = p_;
            // Cleared first, so a destructor that reaches back to this pointer finds null, not a
            // dying object.
            p_ = nullptr;
            old->release();
        }
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    void assign(T* p) {
        // Retaining first keeps the object alive when p is already the one held, with a count of
        // 1.
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* p_ = nullptr;
};

}  // namespace engine

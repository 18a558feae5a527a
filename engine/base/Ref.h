#pragma once

#include <new>
#include <utility>

namespace engine {

// Intrusive reference count. An object starts with a count of one owned by whoever called `new`;
// `create()` functions hand that reference to the autorelease pool, so a fresh object lives until
// the end of the frame unless something retains it.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

// Allocates T, runs its init(args...) and autoreleases it; null (and nothing leaked) when init fails.
template <class T, class... Args>
T* createRef(Args&&... args) {
    T* p = new (std::nothrow) T();
    if (p && p->init(std::forward<Args>(args)...)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// As createRef, for a class that takes what it depends on in its constructor: T(args...), then
// init().
template <class T, class... Args>
T* createRefWith(Args&&... args) {
    T* p = new (std::nothrow) T(std::forward<Args>(args)...);
    if (p && p->init()) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

}  // namespace engine

// The usual `static T* create()` for a class with a default constructor and a bool init().
#define ENGINE_CREATE_FUNC(T)            \
    static T* create() {                 \
        return ::engine::createRef<T>(); \
    }

// `static T* create(D& d)` for a class whose constructor takes the one thing it depends on.
#define ENGINE_CREATE_FUNC_WITH(T, Dependency)         \
    static T* create(Dependency& dependency) {         \
        return ::engine::createRefWith<T>(dependency); \
    }

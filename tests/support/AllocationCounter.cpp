// Replaces the global allocation functions of the test program that links it. Kept in its own file
// so the compiler never sees new and free meet in one place.
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
std::atomic<engine::test::AllocationHook> gHook{nullptr};

void* counted(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (auto hook = gHook.load(std::memory_order_relaxed)) hook();
    return std::malloc(n ? n : 1);
}
}  // namespace

long engine::test::allocationCount() {
    return gAllocations.load();
}
void engine::test::setAllocationHook(AllocationHook hook) {
    gHook = hook;
}

void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return counted(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return counted(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

#pragma once

// Counting heap allocations in a test program (glibc has no malloc hooks): a folder whose
// deps.cmake links `kobar_alloc_counter` gets every form of the global operator new and delete
// replaced, so its tests can show that a path allocates nothing.
namespace engine::test {

// Allocations made through operator new in this program so far.
long allocationCount();

// Called on every allocation, after it is counted (null for none). It must not allocate.
using AllocationHook = void (*)();
void setAllocationHook(AllocationHook hook);

}  // namespace engine::test

#pragma once

namespace engine::test {

// Allocations made through operator new in this test program so far.
long allocationCount();

}  // namespace engine::test

# These tests count heap allocations.
target_link_libraries(${name} PRIVATE kobar_alloc_counter)

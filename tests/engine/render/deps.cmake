# These tests count heap allocations.
target_link_libraries(${name} PRIVATE kobar_alloc_counter)
# The tests read and write pictures with SDL_image themselves (the engine may open it only at run time).
list(APPEND kobar_test_links kobar::SDL2_image)

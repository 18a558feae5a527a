# These tests run the built tool, build/kobar-preview.
kobar_test_runs(${name} kobar-preview)
# The tests read and write pictures with SDL_image themselves (the engine opens it only at run time).
list(APPEND kobar_test_links kobar::SDL2_image)

# The tests read SDL_mixer's own state besides the engine's (the engine may open it only at run time).
list(APPEND kobar_test_links kobar::SDL2_mixer)

# The tests decode pictures with SDL_image themselves (the engine may open it only at run time).
list(APPEND kobar_test_links kobar::SDL2_image)

# It decodes with SDL_mixer itself (the engine opens SDL_mixer only at run time).
target_link_libraries(${name} PRIVATE kobar::SDL2_mixer)

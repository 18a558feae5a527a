# These tests run the game itself, build/kobar.
kobar_test_runs(${name} kobar)
# Whether the game opens SDL_image, SDL_mixer and curl only when first needed (one test looks).
if(KOBAR_LAZY_LIBRARIES)
  target_compile_definitions(${name} PRIVATE KOBAR_LAZY_LIBRARIES=1)
endif()
# Whether the game is built with the sanitizers (they take some signals themselves).
if(KOBAR_SANITIZE)
  target_compile_definitions(${name} PRIVATE KOBAR_SANITIZED=1)
endif()

# The roots are the app storey's; it links the whole game.
target_compile_options(kobar_app PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
target_link_libraries(${name} PRIVATE kobar_game)

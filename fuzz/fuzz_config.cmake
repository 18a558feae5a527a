# The configuration is read by the game's common storey.
target_compile_options(kobar_common PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
target_link_libraries(${name} PRIVATE kobar_game)

# The profile readers and the server-answer handlers live in the game layer: instrument it as well.
target_compile_options(kobar_online PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
target_link_libraries(${name} PRIVATE kobar_game)

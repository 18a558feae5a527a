# The readers live in the services and the game's economy storey: instrument them as well.
target_compile_options(kobar_services PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
target_compile_options(kobar_economy PRIVATE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
target_link_libraries(${name} PRIVATE kobar_game)
